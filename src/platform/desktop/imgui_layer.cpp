// ImGui set-up on SDL2 and OpenGL 3, fonts, and per-frame coordinates in pixels.
#include "platform/desktop/internal/imgui_layer.h"

#include "platform/core/log.h"
#include "platform/desktop/window.h"

#include <SDL.h>
#include <algorithm>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <imgui.h>

namespace destruct {

namespace {

constexpr float kFontPixels = 40;     // widget text is scaled from this size: sharp up to ~50 px
constexpr float kDisplayPixels = 128; // large bold text (titles) is drawn from this face
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Kana and Chinese characters: DejaVu has none, so they come from this font, merged into each face.
constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The atlas's character ranges; ImGui reads them when it builds the atlas, after the fonts were added.
ImVector<ImWchar> gRanges;

void buildRanges(const std::string& glyphText) {
    ImFontGlyphRangesBuilder b;
    b.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesCyrillic()); // Latin and Cyrillic, as typed names need
    b.AddText(glyphText.c_str(), glyphText.c_str() + glyphText.size());
    gRanges.clear();
    b.BuildRanges(&gRanges);
}

bool fileExists(const std::string& path, const char* package) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    log::warn(std::string("font ") + path + " is missing (install " + package + ")");
    return false;
}

ImFont* loadFont(const char* file, bool withCjk) {
    std::string path = std::string(kFontDir) + file;
    if (!fileExists(path, "fonts-dejavu-core")) return nullptr;
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), kFontPixels, &cfg, gRanges.Data);
    if (withCjk) {
        // Merged fonts fill only the characters the first one lacks.
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.OversampleH = 1;
        io.Fonts->AddFontFromFileTTF(kCjkFont, kFontPixels, &merge, gRanges.Data);
    }
    return font;
}

/// Bold at a title's size: scaled up from the 40 px faces a title's letters blur, and its few glyphs
/// (capitals, digits, a little punctuation) cost little atlas room.
ImFont* loadDisplayFont() {
    std::string path = std::string(kFontDir) + "DejaVuSans-Bold.ttf";
    if (!fileExists(path, "fonts-dejavu-core")) return nullptr;
    static const ImWchar kRanges[] = {0x20, 0x5A, 0};
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), kDisplayPixels, &cfg, kRanges);
}

} // namespace

ImGuiLayer::ImGuiLayer(Window& window, const std::string& glyphText) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini in the player's working directory
    ImGui::StyleColorsDark();
    buildRanges(glyphText);
    bool cjk = fileExists(kCjkFont, "fonts-wqy-microhei");
    regular_ = loadFont("DejaVuSans.ttf", cjk);
    bold_ = loadFont("DejaVuSans-Bold.ttf", cjk);
    display_ = loadDisplayFont();
    if (!regular_) io.Fonts->AddFontDefault();
    // Built here rather than on the first frame, so the start-up log shows what the atlas costs.
    auto begin = std::chrono::steady_clock::now();
    io.Fonts->Build();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    log::info("font atlas: " + std::to_string(regular_ ? regular_->Glyphs.Size : 0) + " glyphs a face, " +
              std::to_string(io.Fonts->TexWidth) + "x" + std::to_string(io.Fonts->TexHeight) + ", " +
              std::to_string(int(std::lround(ms))) + " ms");
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.nativeWindow()), window.nativeContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

ImGuiLayer::~ImGuiLayer() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiLayer::processEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
}

void ImGuiLayer::beginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back end works in window points; widgets are laid out in pixels, so ImGui works in pixels too.
    ImGuiIO& io = ImGui::GetIO();
    float sx = float(window_.pixelWidth()) / float(std::max(window_.pointWidth(), 1));
    float sy = float(window_.pixelHeight()) / float(std::max(window_.pointHeight(), 1));
    io.DisplaySize = ImVec2(float(window_.pixelWidth()), float(window_.pixelHeight()));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x * sx, io.MousePos.y * sy);
    // The console reads at a comfortable size whatever the base font size is.
    io.FontGlobalScale = std::max(0.5f, float(window_.pixelHeight()) / 1080.0f) * 22.0f / kFontPixels;
    ImGui::NewFrame();
}

void ImGuiLayer::endFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::wantsMouse() const {
    return ImGui::GetIO().WantCaptureMouse;
}
bool ImGuiLayer::wantsKeyboard() const {
    return ImGui::GetIO().WantCaptureKeyboard;
}
ImDrawList* ImGuiLayer::backgroundDrawList() const {
    return ImGui::GetBackgroundDrawList();
}

} // namespace destruct
