// An item list window zoomed to the whole headless 80 x 25 desktop over the directory that
// drive D: stands for, as the redraw benchmarks measure it: one Redraw() is what a key pressed
// with the window open costs.
#pragma once
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "items/dialogs/item_list_window.h"
#include "platform/os/dos_path.h"
#include "platform/tv/desktop.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/program.h"

class ZoomedItemList {
public:
    ZoomedItemList(const std::string& directory, int firstRow) : app_(screen_) {
        ::setenv("KESBO_DRIVE_D", directory.c_str(), 1);
        os::ForgetDirectoryCache();
        app_.init();
        window_ = static_cast<TItemListWindow*>(app_.deskTop->insert(std::make_unique<TItemListWindow>(
            ItemListWindowBounds(), std::string(kItemListTitle), 1, filePath_)));
        window_->zoom();
        window_->list->scrollTo(0, firstRow);
        app_.paint();  // the first listing of the directory is read here, not in the loop
    }
    ~ZoomedItemList() {
        ::unsetenv("KESBO_DRIVE_D");
        os::ForgetDirectoryCache();
    }
    ZoomedItemList(const ZoomedItemList&) = delete;
    ZoomedItemList& operator=(const ZoomedItemList&) = delete;

    void Redraw() {
        window_->drawView();
        app_.paint();
        benchmark::DoNotOptimize(app_.screenBuffer().at(1, 2));
    }
    int Rows() const { return window_->list->size.y; }

private:
    const std::string filePath_ = "D:";  // the window keeps a reference to the setting
    tv::THeadlessScreen screen_{80, 25};
    tv::TProgram app_;
    TItemListWindow* window_ = nullptr;
};
