// Progress of a run: the console's "Converted N%" line and the percentage logic of the
// wizard's progress bar (the wizard draws it).
#pragma once

#include <cstdint>
#include <cstdio>

namespace tabrix {

// Writes "Converted N%" to the console when the whole percentage changes; while rows remain
// the text is followed by a carriage return, so that a terminal shows one line overwriting
// itself; after the last row the text stays.
class ConsoleProgress {
  public:
    explicit ConsoleProgress(std::FILE* console) : console_(console) {}
    void Update(std::int64_t current, std::int64_t total);

  private:
    std::FILE* console_;
    int lastPercent_ = -1;
};

// The geometry of a bar at a percentage, in the control's client coordinates.
struct ProgressBarGeometry {
    int filledWidth = 0;           // x: the right edge of the raised block
    bool drawRaisedBlock = false;  // x > 3
    bool drawWhiteRest = false;    // x + 1 < w
    int shownPercent = 0;          // the text: min(percent, 100)
};
ProgressBarGeometry ComputeProgressBarGeometry(int percent, int clientWidth, int clientHeight);

// The bar of the wizard's progress control. Update redraws only when the percentage changed.
class ProgressBar {
  public:
    virtual ~ProgressBar() = default;
    // Returns the percentage drawn (or kept).
    int Update(std::int64_t current, std::int64_t total);
    int LastPercent() const { return lastPercent_; }

  protected:
    // Draws the bar at a new percentage (repainted at once: the run holds the thread).
    virtual void Draw(int percent) = 0;

  private:
    int lastPercent_ = -1;
};

}  // namespace tabrix
