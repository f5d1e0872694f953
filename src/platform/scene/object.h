// Base of everything a handle can point at, and the null-reading handle `Ref<T>`.
#pragma once

#include <memory>
#include <type_traits>

namespace destruct {

/// Shared liveness flag of one object; handles hold it, never the object itself.
struct Liveness {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<Liveness>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    /// The token handles watch; valid as long as any handle or the object holds it.
    const std::shared_ptr<Liveness>& liveness() const { return life_; }

  private:
    std::shared_ptr<Liveness> life_;
};

/// A handle that reads as null once its target is destroyed; holding it never keeps the target alive.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& o) {
        reset(o.get());
    }

    void reset(T* p = nullptr) {
        ptr_ = p;
        life_ = p ? static_cast<const Object*>(p)->liveness() : nullptr;
    }
    /// The target, or null once it was destroyed (or never set).
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    /// True when the handle was set to an object that has been destroyed since.
    bool dangling() const { return life_ && !life_->alive; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<Liveness> life_;
};

} // namespace destruct
