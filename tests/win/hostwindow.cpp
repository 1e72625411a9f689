// Test helper: a plain top-level window of another process, as a screen-saver
// settings page hosts a preview. Prints its handle (decimal) and then answers
// lines on stdin: "children" prints "<count> <width>x<height>" of its child
// windows' client areas (the first child's size), "quit" destroys the window
// and ends.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {
constexpr UINT CommandMessage = WM_APP + 7;

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == CommandMessage) {
        if (wp == 1) {
            HWND child = GetWindow(hwnd, GW_CHILD);
            int count = 0;
            for (HWND c = child; c; c = GetWindow(c, GW_HWNDNEXT))
                ++count;
            RECT r{};
            if (child)
                GetClientRect(child, &r);
            std::printf("%d %ldx%ld\n", count, r.right - r.left, r.bottom - r.top);
            std::fflush(stdout);
        } else {
            DestroyWindow(hwnd);
        }
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
} // namespace

int main(int argc, char **argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 320;
    const int height = argc > 2 ? std::atoi(argv[2]) : 200;
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavrelTestHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassW(&wc);
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd = CreateWindowW(L"TavrelTestHost", L"Preview host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
    std::fflush(stdout);
    std::thread([hwnd] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "children")
                PostMessageW(hwnd, CommandMessage, 1, 0);
            else if (line == "quit")
                PostMessageW(hwnd, CommandMessage, 2, 0);
        }
    }).detach();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
