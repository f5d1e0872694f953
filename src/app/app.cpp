// The run of one process: headless or windowed, with or without a console script.
#include "app/app.h"

#include "app/window_loop.h"
#include "app/workshop_link.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/asset_dirs.h"

#include "game/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/console.h"
#include "platform/scene/director.h"
#include "platform/scene/template.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace destruct {

namespace {
/// The content folder: `--assets`, else $DESTRUCT_ASSETS, else the installed or checkout copy.
AssetSearch assetSearch(const Options& o) {
    std::string chosen = o.assetsDir;
    if (const char* env = std::getenv("DESTRUCT_ASSETS"); chosen.empty() && env && *env) chosen = env;
    return findAssets(chosen, DESTRUCT_DEFAULT_ASSETS);
}

/// What stops a run before it starts (2), or 0: without content every scene is empty, and a run that
/// would play nothing is an error, not a success.
int refuseToStart(const Options& o, const AssetSearch& assets) {
    std::error_code ec;
    if (assets.found.empty()) {
        std::cerr << "destruct: " << assets.failure() << "\n";
        return 2;
    }
    if (!o.execFile.empty() && o.execFile != "-" && !std::filesystem::is_regular_file(o.execFile, ec)) {
        std::cerr << "cannot read " << o.execFile << ": not a file\n";
        return 2;
    }
    return 0;
}

/// Runs the console script at `file` ("-" for standard input): 1 when a command failed, 2 when the file
/// cannot be read.
int runScript(SceneDirector& director, const std::string& file) {
    Console console(director, std::cout);
    if (file == "-") {
        console.runScript(std::cin);
    } else {
        std::ifstream in(file);
        if (!in) {
            std::cerr << "cannot read " << file << "\n";
            return 2;
        }
        console.runScript(in);
    }
    return console.errorCount() > 0 ? 1 : 0;
}
} // namespace

int runApp(const Options& o) {
    if (!o.logLevel.empty()) log::setLevel(*log::levelNamed(o.logLevel));
    if (!o.logFile.empty() && !log::setFile(o.logFile))
        std::cerr << "cannot write the log to " << o.logFile << "\n";
    if (o.seed) Random::seedAll(*o.seed);

    const AssetSearch assets = assetSearch(o);
    if (int refused = refuseToStart(o, assets)) return refused;
    const std::string& assetsDir = assets.found;
    log::debug("content from " + assetsDir);
    const std::string dataDir = o.dataDir.empty() ? PrefStore::defaultDir() : o.dataDir;
    auto store = PrefStore::open(dataDir);
    PrefStore::setCurrent(store.get());
    auto credentials = CredentialStore::open(dataDir);
    CredentialStore::setCurrent(credentials.get());

    for (auto& e : loadContent(assetsDir))
        log::error(e);

    auto workshopServer = linkWorkshop(*store, dataDir, assetsDir);

    SceneDirector& director = SceneDirector::instance();
    if (o.frameDt > 0)
        director.setFrameDelta(o.frameDt);
    else
        director.setFrameDelta(o.headless ? 1.0 / 60.0 : 0.0);
    if (!SceneDirector::hasScene(o.scene)) {
        std::cerr << "unknown scene " << o.scene << "\n";
        return 2;
    }
    // Sound only in the played game: headless runs, scripts and screenshots stay silent.
    if (!o.headless && o.screenshot.empty()) AudioMixer::setOutputEnabled(true);
    director.load(o.scene);

    int status = 0;
    if (!o.execFile.empty()) {
        status = runScript(director, o.execFile);
        if (status == 2) return 2;
    }
    if (o.headless) {
        for (int i = 0; i < o.frames && !director.quitRequested(); ++i)
            director.frame();
    } else if (o.execFile.empty() || !o.screenshot.empty()) {
        int windowStatus = runWindow(director, o, assetsDir);
        status = status ? status : windowStatus;
    }
    director.load("empty");
    CredentialStore::setCurrent(nullptr);
    PrefStore::setCurrent(nullptr);
    return status;
}

} // namespace destruct
