// The console window: a scrolling log of replies and one prompt line.
#include "platform/desktop/console_overlay.h"

#include <imgui.h>

namespace destruct {

namespace {
constexpr size_t kMaxLog = 64 * 1024; // keep the newest replies; old ones scroll away for good
}

// The console writes its replies into out_, so out_ must stay declared before console_ in the
// class to exist by the time this runs.
ConsoleOverlay::ConsoleOverlay(SceneDirector& director) : console_(director, out_) {}

void ConsoleOverlay::toggle() {
    visible_ = !visible_;
    focusPrompt_ = visible_;
}

void ConsoleOverlay::run(const std::string& line) {
    if (line.empty()) return;
    history_.push_back(line);
    log_ += "> " + line + "\n";
    console_.runLine(line);
    log_ += out_.str();
    // Emptying the buffer keeps the next command from logging these replies again; clear resets
    // only the stream's state flags.
    out_.str("");
    out_.clear();
    // The limit counts bytes, not lines: a log of 65,636 bytes loses its first 100 and may then
    // begin mid-line.
    if (log_.size() > kMaxLog) log_.erase(0, log_.size() - kMaxLog);
    scrollDown_ = true;
}

void ConsoleOverlay::draw() {
    if (!visible_) return;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({io.DisplaySize.x, io.DisplaySize.y * 0.4f});
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    // ImGui needs an End for every Begin, even one that returns false. The window's close button
    // hides the console by clearing visible_ through the pointer.
    if (!ImGui::Begin("Console (` to close)", &visible_, flags)) return ImGui::End();
    float promptHeight = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("log", {0, -promptHeight}, false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(log_.c_str(), log_.c_str() + log_.size());
    if (scrollDown_) ImGui::SetScrollHereY(1.0f);
    scrollDown_ = false;
    ImGui::EndChild();
    ImGui::PushItemWidth(-1);
    // Focus goes to the widget submitted next, so this has to come before InputText.
    if (focusPrompt_) ImGui::SetKeyboardFocusHere();
    focusPrompt_ = false;
    if (ImGui::InputText("##prompt", input_, sizeof input_, ImGuiInputTextFlags_EnterReturnsTrue)) {
        run(input_);
        input_[0] = '\0';
        focusPrompt_ = true; // stay in the prompt for the next command
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

} // namespace destruct
