#include "engine/progress.h"

namespace tabrix {

void ConsoleProgress::Update(std::int64_t current, std::int64_t total) {
    if (!console_ || total <= 0)
        return;
    const int percent = static_cast<int>(current * 100 / total);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    std::fprintf(console_, "Converted %d%%", percent);
    if (current != total)
        std::fputc('\r', console_);
    std::fflush(console_);
}

ProgressBarGeometry ComputeProgressBarGeometry(int percent, int clientWidth, int clientHeight) {
    ProgressBarGeometry g;
    const int w = clientWidth - 1;
    (void)clientHeight;
    g.filledWidth = percent >= 100 ? w : static_cast<int>(percent * w * 0.01);
    g.drawRaisedBlock = g.filledWidth > 3;
    g.drawWhiteRest = g.filledWidth + 1 < w;
    g.shownPercent = percent > 100 ? 100 : percent;
    return g;
}

int ProgressBar::Update(std::int64_t current, std::int64_t total) {
    if (total <= 0)
        return lastPercent_;
    const int percent =
        static_cast<int>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
    if (percent == lastPercent_)
        return percent;
    Draw(percent);
    lastPercent_ = percent;
    return percent;
}

}  // namespace tabrix
