#pragma once

#include <memory>
#include <string>

#include "bench/timing.h"

// The list view's side of the figures: filling the list from an opened document, refilling
// it after a New, painting and scrolling it, and the memory of the rows. Measured only when the
// window program is built; otherwise every figure stays negative.
namespace bench {

struct ViewFigures {
    Range firstFill;       // the first FillList of the whole table into an empty list
    Range fill;            // FillList of the whole table over a full list, seconds
    Range refillAfterNew;  // the initial update after New, over a full list
    Range scrollPaint;     // jump to the last row and paint the visible rows
    Range lastRowLookup;   // select the last row, find its order and read it
    Range firstAddRow;     // the first such order after the fill
    Range addRow;          // one order added to the table and its row at the top, painted
    Range deleteDone;      // the delete-completed command: purge, refill, paint
    Range accessKey;       // a question answered by its access key, from the key to the answer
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
