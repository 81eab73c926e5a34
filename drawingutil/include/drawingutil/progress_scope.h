// The status bar's progress meter for the length of a pass, restored on every way out of it.
#pragma once

#include <string>

namespace drawingutil {

class ProgressScope {
public:
    // Shows the meter with the label (GBK text) over 0 to range; a null label shows none, and the
    // scope then does nothing.
    ProgressScope(const char* label, int range);
    ~ProgressScope() { End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // Moves the meter; false when none is shown (never shown, ended, or taken by another pass).
    bool Step(int position);
    // Shows the meter again as it began, for a pass whose meter an inner pass took away.
    void Reshow();
    // Takes the meter away before the scope ends.
    void End();
    bool shown() const { return shown_; }

private:
    std::string label_;
    int range_;
    bool labelled_;
    bool shown_ = false;
};

}  // namespace drawingutil
