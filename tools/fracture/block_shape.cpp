// Block shape volumes and the shapes.json reader.
#include "block_shape.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

namespace fracture {

// The prism is cut into `sides` triangles that meet at the axis, each of area radius² * sin(2π /
// sides) / 2. With the defaults this gives 12 * 0.25 * sin(15°) * 2, about 1.553 m3, where a round
// cylinder would hold 1.571. The 1.2 % gap matters: fractureSet accepts only 0.5 % between this
// value and the summed pieces.
double BlockShape::volume() const {
    if (kind == Kind::Box) return size.x * size.y * size.z;
    return 0.5 * sides * radius * radius * std::sin(2 * std::numbers::pi / sides) * height;
}

// For a prism these are the bounds of the circle its corners lie on, so the flat sides stay a
// little inside them.
Vec3d BlockShape::halfExtents() const {
    if (kind == Kind::Box) return size * 0.5;
    return {radius, height / 2, radius};
}

// At radius 0.5 and 24 sides this is 0.5 * cos(7.5°), about 0.496. A point nearer the axis than
// that is inside all the side faces, which randomPointInside relies on.
double BlockShape::apothem() const {
    return radius * std::cos(std::numbers::pi / sides);
}

namespace {

using nlohmann::json;

// Pieces are hulled on a 0.1 mm grid with exact integer tests, which allows blocks up to 5 m across.
constexpr double kLargest = 5;

// The type is tested first because get<double>() throws on a value such as a string. Zero is
// refused and `largest` itself is accepted.
bool inRange(const json& v, double largest = kLargest) {
    return v.is_number() && v.get<double>() > 0 && v.get<double>() <= largest;
}

// Names become file and directory names, so they stay plain.
bool plainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

bool readBox(const json& j, BlockShape& shape, std::string& problem) {
    // A missing size becomes a null value, which then fails the is_array test below and gets the
    // same message as a malformed one.
    const json& s = j.contains("size") ? j["size"] : json();
    // The array and length tests must come before s[0] to s[2], since indexing a const json array
    // past its end is undefined.
    if (!s.is_array() || s.size() != 3 || !s[0].is_number() || !s[1].is_number() || !s[2].is_number() ||
        !inRange(s[0]) || !inRange(s[1]) || !inRange(s[2])) {
        problem = "size: expected [x, y, z] in metres, each above 0 and at most 5";
        return false;
    }
    shape.size = {s[0].get<double>(), s[1].get<double>(), s[2].get<double>()};
    return true;
}

bool readCylinder(const json& j, BlockShape& shape, std::string& problem) {
    // The limit is halved because a radius of 2.5 m already makes a block 5 m across.
    if (!j.contains("radius") || !inRange(j["radius"], kLargest / 2)) {
        problem = "radius: expected metres above 0 and at most 2.5";
        return false;
    }
    if (!j.contains("height") || !inRange(j["height"])) {
        problem = "height: expected metres above 0 and at most 5";
        return false;
    }
    shape.radius = j["radius"].get<double>();
    shape.height = j["height"].get<double>();
    // Sides may be left out, and the shape then keeps its default of 24. A number written as 6.0
    // is refused, because the parser stores it as floating point.
    if (j.contains("sides")) {
        if (!j["sides"].is_number_integer() || j["sides"].get<int>() < 3 || j["sides"].get<int>() > 64) {
            problem = "sides: expected a whole number from 3 to 64";
            return false;
        }
        shape.sides = j["sides"].get<int>();
    }
    return true;
}

// Stops at the first problem, so a shape reports one error at a time. `shape` may be partly filled
// when this returns false, and the caller drops it.
bool readShape(const json& j, BlockShape& shape, std::string& problem) {
    if (!j.is_object()) {
        problem = "expected an object";
        return false;
    }
    if (!j.contains("name") || !j["name"].is_string() || !plainName(j["name"].get<std::string>())) {
        problem = "name: expected letters, digits, '_' or '-'";
        return false;
    }
    shape.name = j["name"].get<std::string>();
    std::string kind = j.contains("kind") && j["kind"].is_string() ? j["kind"].get<std::string>() : "";
    if (kind == "box") {
        shape.kind = BlockShape::Kind::Box;
        return readBox(j, shape, problem);
    }
    if (kind == "cylinder") {
        shape.kind = BlockShape::Kind::Cylinder;
        return readCylinder(j, shape, problem);
    }
    problem = "kind: expected \"box\" or \"cylinder\"";
    return false;
}

} // namespace

std::vector<BlockShape> loadShapes(const std::string& file, std::vector<std::string>& errors) {
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return {};
    }
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value that
    // the next test catches.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("shapes") || !j["shapes"].is_array()) {
        errors.push_back(file + ": shapes: expected {\"shapes\": [...]}");
        return {};
    }
    std::vector<BlockShape> shapes;
    std::set<std::string> seen;
    for (size_t i = 0; i < j["shapes"].size(); ++i) {
        BlockShape shape;
        std::string problem;
        std::string where = file + ": shapes[" + std::to_string(i) + "].";
        // A name is recorded only once its shape has passed, so a faulty entry doesn't block a
        // later one of the same name. Of two good shapes with one name, the first is kept.
        if (!readShape(j["shapes"][i], shape, problem))
            errors.push_back(where + problem);
        else if (!seen.insert(shape.name).second)
            errors.push_back(where + "name: \"" + shape.name + "\" twice");
        else
            shapes.push_back(shape);
    }
    return shapes;
}

} // namespace fracture
