#include <windows.h>

#include "view/plot.h"
#include "win32/layout.h"
#include "win32/toolkit.h"
#include "win32/window.h"

namespace {

class NoEvents final : public FormEvents {
  public:
    void ButtonClicked(int) override {}
    void RadioGroupClicked(int) override {}
    void ImageMouseMove(int, int) override {}
    void ImageContextMenu(int, int) override {}
    void MenuCommand(int) override {}
    bool CloseQuery() override { return true; }
};

}  // namespace

int wmain(int, wchar_t**) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!MainWindow::RegisterClasses(instance)) return 1;
    NoEvents events;
    MainWindow window(instance, events);
    Canvas canvas;
    DrawAxes(canvas, 10000);
    window.SetImagePixels(canvas.Pixels());
    window.SetPanelText(0, "FPGA基板を接続してください");
    SetMessageTarget(window.Handle(), nullptr);
    window.Show(SW_SHOWNORMAL);
    RunMessageLoop();
    return 0;
}
