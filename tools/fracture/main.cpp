// fracture: cuts every block shape of a shapes list into Voronoi fragment sets for each debris level.
//   fracture [SHAPES.json ASSETS_DIR]   (default: the game's assets/fracture/shapes.json and assets/)
#include "block_shape.h"
#include "fragment_writer.h"
#include "seed_points.h"
#include "voronoi_pieces.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace fracture {
namespace {

// Pieces per set by debris detail level, the same for every shape: the debris budget counts pieces,
// so a level costs the same whatever block breaks.
constexpr int kPieces[] = {4, 6, 10, 16, 24, 36};
constexpr int kVariants = 3;
// Pieces of a set must fill their block; a larger gap means the cut went wrong.
constexpr double kMaxVolumeError = 0.005;
constexpr double kConvexTolerance = 1e-5;

struct ShapeReport {
    int sets = 0, pieces = 0;
    size_t maxVertices = 0;
    double worstVolumeError = 0;
};

bool fractureSet(const BlockShape& shape, int level, int variant, const std::string& assets,
                 ShapeReport& report, std::string& error) {
    std::string set = "l" + std::to_string(level) + "_v" + std::to_string(variant);
    SeedRandom random(shape.name + "/" + set);
    std::vector<Piece> pieces;
    if (!cutPieces(shape, scatterSeeds(shape, kPieces[level], random), pieces, error)) return false;
    double total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (!p.hull.closedAndConvex(kConvexTolerance)) {
            error = shape.name + " " + set + ": piece " + std::to_string(i) + " is not a closed convex hull";
            return false;
        }
        total += p.hull.volume();
        report.maxVertices = std::max(report.maxVertices, p.hull.vertices.size());
    }
    double volumeError = std::fabs(total / shape.volume() - 1);
    if (volumeError > kMaxVolumeError) {
        error = shape.name + " " + set + ": pieces fill " + std::to_string(total) + " m3 of " +
                std::to_string(shape.volume());
        return false;
    }
    report.worstVolumeError = std::max(report.worstVolumeError, volumeError);
    report.sets++;
    report.pieces += int(pieces.size());
    return writeFragmentSet(assets, shape.name, set, pieces, error);
}

bool fractureShape(const BlockShape& shape, const std::string& assets, std::string& error) {
    ShapeReport report;
    for (int level = 0; level < int(std::size(kPieces)); ++level)
        for (int variant = 0; variant < kVariants; ++variant)
            if (!fractureSet(shape, level, variant, assets, report, error)) return false;
    std::printf("%s: %d sets, %d pieces, at most %zu vertices a piece, volume within %.3f %%\n",
                shape.name.c_str(), report.sets, report.pieces, report.maxVertices,
                report.worstVolumeError * 100);
    return true;
}

int run(const std::string& shapesFile, const std::string& assets) {
    std::vector<std::string> errors;
    std::vector<BlockShape> shapes = loadShapes(shapesFile, errors);
    for (const BlockShape& shape : shapes) {
        std::string error;
        if (!fractureShape(shape, assets, error)) errors.push_back(error);
    }
    for (auto& e : errors)
        std::cerr << e << "\n";
    return errors.empty() ? 0 : 1;
}

} // namespace
} // namespace fracture

int main(int argc, char** argv) {
    if (argc == 1)
        return fracture::run(DESTRUCT_DEFAULT_ASSETS "/fracture/shapes.json", DESTRUCT_DEFAULT_ASSETS);
    if (argc == 3) return fracture::run(argv[1], argv[2]);
    std::cerr << "usage: fracture [SHAPES.json ASSETS_DIR]\n";
    return 2;
}
