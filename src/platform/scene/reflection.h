// Console reflection: named owners (singletons), public operations and class-wide fields by name.
#pragma once

#include "platform/scene/component.h"

#include <charconv>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace destruct {

/// A failed console call: unknown name, wrong argument; the message names it.
struct ConsoleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using ConsoleArgs = std::vector<std::string>;
using MethodFn = std::function<nlohmann::json(Component*, const ConsoleArgs&)>;

struct ClassField {
    std::function<nlohmann::json()> get;
    /// Sets from JSON; throws ConsoleError on a wrong kind of value.
    std::function<void(const nlohmann::json&)> set;
};

/// What the console knows of one component type beyond its designer fields.
struct TypeReflection {
    std::map<std::string, MethodFn> methods;
    std::map<std::string, ClassField> classFields;
    /// Extra per-instance values that are not designer fields (live state shown to the console).
    std::map<std::string, std::function<nlohmann::json(Component*)>> properties;
    std::map<std::string, std::function<void(Component*, const nlohmann::json&)>> propertySetters;
};

class Reflection {
  public:
    static TypeReflection& type(const std::string& typeName);
    static const TypeReflection* find(const std::string& typeName);
    /// A console owner: a name (`scenesettings`, `physics`) and how to reach its instance (may be null).
    static void owner(const std::string& name, const std::string& typeName, std::function<Component*()> get);
    struct Owner {
        std::string typeName;
        std::function<Component*()> get;
    };
    static const Owner* findOwner(const std::string& name);
};

/// The entity an argument names: the console hands entities to methods as "@id". Throws when none.
Entity* consoleEntity(const std::string& word);

namespace detail {

template <class T> T parseArg(const std::string& s) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::string>) {
        return s;
    } else if constexpr (std::is_same_v<U, Entity*>) {
        return consoleEntity(s);
    } else if constexpr (std::is_same_v<U, bool>) {
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
        throw ConsoleError("expected true or false, got \"" + s + "\"");
    } else if constexpr (std::is_integral_v<U>) {
        U v{};
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            throw ConsoleError("expected a whole number, got \"" + s + "\"");
        return v;
    } else if constexpr (std::is_floating_point_v<U>) {
        try {
            size_t used = 0;
            double d = std::stod(s, &used);
            if (used != s.size()) throw ConsoleError("");
            return U(d);
        } catch (...) {
            throw ConsoleError("expected a number, got \"" + s + "\"");
        }
    } else {
        static_assert(sizeof(U) == 0, "unsupported console argument type");
    }
}

template <class R> nlohmann::json toResult(R&& r) {
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, Vec3>)
        return nlohmann::json::array({r.x, r.y, r.z});
    else
        return nlohmann::json(r);
}

} // namespace detail

namespace detail {
template <class T, class R, class... A, class F> MethodFn bindCallable(F call) {
    return [call](Component* c, const ConsoleArgs& args) -> nlohmann::json {
        if (args.size() != sizeof...(A))
            throw ConsoleError("expected " + std::to_string(sizeof...(A)) + " arguments, got " +
                               std::to_string(args.size()));
        T* self = dynamic_cast<T*>(c);
        if (!self) throw ConsoleError("no instance");
        return [&]<size_t... I>(std::index_sequence<I...>)->nlohmann::json {
            std::tuple<std::remove_cvref_t<A>...> parsed{parseArg<A>(args[I])...};
            if constexpr (std::is_void_v<R>) {
                call(self, std::get<I>(parsed)...);
                return nullptr;
            } else {
                return toResult(call(self, std::get<I>(parsed)...));
            }
        }
        (std::index_sequence_for<A...>{});
    };
}
} // namespace detail

/// Wraps a member function so the console can call it with words: `call scenesettings.SetSpeed 0.5`.
template <class T, class R, class... A> MethodFn bindMethod(R (T::*fn)(A...)) {
    return detail::bindCallable<T, R, A...>([fn](T* s, auto&&... a) { return (s->*fn)(a...); });
}
template <class T, class R, class... A> MethodFn bindMethod(R (T::*fn)(A...) const) {
    return detail::bindCallable<T, R, A...>([fn](T* s, auto&&... a) { return (s->*fn)(a...); });
}

/// A class-wide value as a console field.
template <class V> ClassField bindClassField(V* value) {
    return {[value]() -> nlohmann::json { return detail::toResult(*value); },
            [value](const nlohmann::json& j) {
                try {
                    if constexpr (std::is_same_v<V, Vec3>) {
                        *value = Vec3{j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
                    } else {
                        if constexpr (std::is_arithmetic_v<V>)
                            if (!j.is_number() && !j.is_boolean()) throw ConsoleError("expected a number");
                        *value = j.get<V>();
                    }
                } catch (const nlohmann::json::exception&) {
                    throw ConsoleError("wrong kind of value");
                }
            }};
}

} // namespace destruct
