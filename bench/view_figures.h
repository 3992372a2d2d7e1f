#pragma once

#include <memory>
#include <string>

// The list view's side of the figures: filling the list from an opened document, refilling
// it after a New, painting and scrolling it, and the memory of the rows. Measured only when the
// window program is built; otherwise every figure stays negative.
namespace bench {

struct ViewFigures {
    double firstFill = -1;       // the first FillList of the whole table into an empty list
    double fill = -1;            // FillList of the whole table over a full list, seconds
    double refillAfterNew = -1;  // the initial update after New, over a full list
    double scrollPaint = -1;     // jump to the last row and paint the visible rows
    double lastRowLookup = -1;   // select the last row, find its order and read it
    double addRow = -1;          // one order added to the table and its row at the top, painted
    double deleteDone = -1;      // the delete-completed command: purge, refill, paint
};

// The application object the list needs, for as long as figures are taken; nothing when the
// window program is not built. Made once, in main, and gone before main returns.
class WindowSystem {
  public:
    WindowSystem();
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

  private:
    struct Application;
    std::unique_ptr<Application> application;
};

bool MeasureView(const std::string& zmr, int reps, ViewFigures& figures);

// Child mode: resident bytes per order with the document open, and with it also listed.
int ViewRssChild(const std::string& zmr);

bool ViewAvailable();

}  // namespace bench
