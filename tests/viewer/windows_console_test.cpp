// The Windows Viewer in a console window of its own, as a double click on
// Windows starts it: wine's console window (wineconsole) on an X server of
// the test's own (Xvfb), driven with xdotool, the mouse and the window's
// size among it, which wine's console in a terminal cannot try. A helper in
// the same console (tests/support/console_watch.cpp) starts the Viewer with
// quick-edit on, as Windows' console starts, and writes what the console
// shows, its input mode and at the end the Viewer's exit code and the input
// mode it left. Wine runs in a prefix of these tests' own
// (BREVIKON_WINE_CONSOLE_PREFIX), one test at a time: the first program
// started in a prefix gives all its windows their display, and each test
// starts wine there anew with the display of its X server.
//
// Wine's console window opens its own menu on a right click unless the
// setting MenuMask asks for Ctrl or Shift with it; the tests set it (Ctrl),
// so that a plain right click reaches the program, as it does on Windows once
// quick-edit is off. Quick-edit itself is a setting of wine's window and not
// the input mode's: here the input mode shows that the Viewer turns it off
// and back on. Skipped, saying why, where wine, wineconsole, Xvfb or xdotool
// is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_area.h"
#include "tests/support/viewer_machines.h"

namespace {

using Clock = std::chrono::steady_clock;

// The input mode's bits (wincon.h).
constexpr unsigned MouseInput = 0x10, QuickEdit = 0x40, ExtendedFlags = 0x80;
// MK_CONTROL: the right button opens wine's menu only with Ctrl held.
constexpr int MenuWithCtrl = 8;

// What console_watch.exe wrote of the console's window.
struct ConsoleScreen {
    int columns = 0, rows = 0;
    unsigned mode = 0;
    std::string cursor;
    std::vector<std::string> text, attributes;

    // A row's text without its trailing blanks.
    std::string Row(int row) const {
        if (row < 0 || row >= (int)text.size()) return "";
        std::string t = text[(size_t)row];
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    bool HasRow(const std::string& row) const {
        for (int r = 0; r < rows; ++r)
            if (Row(r) == row) return true;
        return false;
    }
    unsigned Attribute(int row, int column) const {
        return (unsigned)std::stoul(attributes[(size_t)row].substr(2 * (size_t)column, 2), nullptr, 16);
    }
    std::string Dump() const {
        std::string all;
        for (const std::string& t : text) all += t + "\n";
        return all;
    }
};

ConsoleScreen ParseScreen(const std::string& file) {
    ConsoleScreen s;
    std::istringstream in(file);
    std::string mode;
    in >> s.columns >> s.rows >> mode >> s.cursor;
    in.ignore(1);
    if (!in || s.rows <= 0) return ConsoleScreen{};
    s.mode = (unsigned)std::stoul(mode, nullptr, 16);
    std::string line;
    for (int r = 0; r < s.rows && std::getline(in, line); ++r) s.text.push_back(line);
    for (int r = 0; r < s.rows && std::getline(in, line); ++r) s.attributes.push_back(line);
    if ((int)s.attributes.size() != s.rows) return ConsoleScreen{};
    return s;
}

// A Unix path as wine's drive Z: names it.
std::string WinePath(const std::string& path) {
    std::string p = "Z:" + path;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

class WindowsConsole : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_VIEWER_MACHINE(machine_);
        for (const char* program : {"wineconsole", "Xvfb", "xdotool"})
            if (RunShell(std::string("command -v ") + program).empty())
                GTEST_SKIP() << program
                             << " is not installed (tools/install_test_deps.sh installs wine, xvfb and xdotool)";
        StartX();
        ASSERT_FALSE(display_.empty()) << "Xvfb gave no display";
        prefix_ = "env WINEPREFIX=" + ShellQuote(BREVIKON_WINE_CONSOLE_PREFIX) + " ";
        // Whatever an earlier test left in the prefix would keep its display.
        RunShell(prefix_ + "wineserver -k 2> /dev/null; " + prefix_ + "wineserver -w");
        wine_ = prefix_ + "DISPLAY=" + display_ + " WINEDEBUG=-all ";
        xdotool_ = "env DISPLAY=" + display_ + " xdotool ";
        RunShell(wine_ + "wine reg add 'HKCU\\Console' /v MenuMask /t REG_DWORD /d " + std::to_string(MenuWithCtrl) +
                 " /f > /dev/null 2>&1");
    }

    // Everything that runs in the prefix ends, the Viewer too where a
    // failed test left it running, and then the X server.
    void TearDown() override {
        if (!prefix_.empty()) RunShell(prefix_ + "wineserver -k 2> /dev/null; " + prefix_ + "wineserver -w");
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    // An X server of the test's own, on the first free display.
    void StartX() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(pipeEnds[0]);
            freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        close(pipeEnds[1]);
        // Xvfb writes the display's number once it takes clients.
        char number[16] = {};
        pollfd p{pipeEnds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(pipeEnds[0], number, sizeof number - 1) > 0)
            display_ = ":" + std::to_string(std::atoi(number));
        close(pipeEnds[0]);
    }

    // The Viewer of a file of this many rows in its console window; true
    // when its first page has come.
    bool Start(int rows) {
        std::string bytes =
            ViewerAreaOf(std::string((const char*)machine_.image->bytes, machine_.image->size), 0x17, 0x70);
        for (int i = 1; i <= rows; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
        std::ofstream(directory_ / "BRIEF.EXE", std::ios::binary) << bytes;
        RunShell(wine_ + "wineconsole " + ShellQuote(WinePath(BREVIKON_CONSOLE_WATCH)) + " " +
                 ShellQuote(WinePath(directory_.Path())) + " " + ShellQuote(WinePath(directory_ / "BRIEF.EXE")) +
                 " > /dev/null 2>&1 &");
        // xdotool's search gives up at once when a window it looks at goes
        // away meanwhile (wine makes and drops windows of its own while the
        // console comes up): it is asked again until the window is there,
        // for up to three minutes (wine's start on two cores busy with
        // other work took more than one).
        for (auto start = Clock::now(); window_.empty() && Clock::now() - start < std::chrono::seconds(180);) {
            window_ = RunShell(xdotool_ + "search --onlyvisible --name console_watch 2>/dev/null | head -1");
            while (!window_.empty() && window_.back() == '\n') window_.pop_back();
            if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window_.empty()) return false;
        ConsoleScreen s =
            WaitFor([&](const ConsoleScreen& s) { return s.Row(s.rows - 2) == "Zeile " + std::to_string(s.rows - 2); });
        return s.rows > 0 && s.Row(s.rows - 2) == "Zeile " + std::to_string(s.rows - 2);
    }

    ConsoleScreen Screen() const { return ParseScreen(ReadFile(directory_ / "screen")); }
    // What console_watch.exe wrote once the Viewer had ended ("<missing>"
    // when it has not within a minute), the action that ends it done again
    // every two seconds until then.
    std::string End(const std::function<void()>& action = [] {}) const {
        std::string end;
        auto start = Clock::now(), last = start - std::chrono::seconds(2);
        while ((end = ReadFile(directory_ / "end")) == "<missing>" && Clock::now() - start < std::chrono::seconds(60)) {
            if (Clock::now() - last >= std::chrono::seconds(2)) {
                action();
                last = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return end;
    }

    // The console's window once it shows what the condition asks, or as
    // it is after a minute (wine's console window is slow on a busy
    // machine).
    ConsoleScreen WaitFor(const std::function<bool(const ConsoleScreen&)>& shows) const {
        return Until([] {}, shows, 60);
    }
    // An action that may be done again without harm (a size set, a button
    // that ends the Viewer), done again every two seconds until the window
    // shows what the condition asks: wine's window takes some of them only
    // once it is ready for them. Gives the window as it then is.
    ConsoleScreen Until(const std::function<void()>& action, const std::function<bool(const ConsoleScreen&)>& shows,
                        int seconds = 60) const {
        ConsoleScreen s;
        auto start = Clock::now(), last = start - std::chrono::seconds(2);
        while (Clock::now() - start < std::chrono::seconds(seconds)) {
            if (Clock::now() - last >= std::chrono::seconds(2)) {
                action();
                last = Clock::now();
            }
            s = Screen();
            if (s.rows > 0 && shows(s)) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return s;
    }
    ConsoleScreen WaitForRow(int row, const std::string& text) const {
        return WaitFor([&](const ConsoleScreen& s) { return s.Row(row) == text; });
    }

    // The size of a cell of the console's window in pixels, in the cells of
    // the screen it shows now.
    std::pair<int, int> CellPixels() const {
        ConsoleScreen s = Screen();
        std::string geometry = RunShell(xdotool_ + "getwindowgeometry --shell " + window_);
        int width = std::atoi(geometry.substr(geometry.find("WIDTH=") + 6).c_str()),
            height = std::atoi(geometry.substr(geometry.find("HEIGHT=") + 7).c_str());
        return {width / s.columns, height / s.rows};
    }
    // The pointer over the middle of a cell, then xdotool's words.
    void AtCell(int column, int row, const std::string& then) const {
        auto [width, height] = CellPixels();
        RunShell(xdotool_ + "mousemove --window " + window_ + " " + std::to_string(column * width + width / 2) + " " +
                 std::to_string(row * height + height / 2) + " " + then);
    }
    // Wheel notches, one X button event each, a millisecond apart (a quick
    // turn of the wheel): 4 forward, 5 back.
    void Wheel(int notches, bool down = true) const {
        AtCell(10, 10, "click --repeat " + std::to_string(notches) + " --delay 1 " + (down ? "5" : "4"));
    }
    void Key(const std::string& name) const {
        RunShell(xdotool_ + "key --window " + window_ + " " + name + " 2>/dev/null");
    }
    // The window's size for so many cells, by the cell's pixels as the window
    // shows them now: read while wine still lays out a change, they may be
    // off by a few columns, so the tests repeat a size until the screen has
    // it.
    void SizeInCells(int columns, int rows) const {
        auto [width, height] = CellPixels();
        RunShell(xdotool_ + "windowsize " + window_ + " " + std::to_string(columns * width) + " " +
                 std::to_string(rows * height));
    }

    ViewerMachine machine_ = ViewerMachineFor("windows");
    TemporaryDirectory directory_;
    std::string display_, prefix_, wine_, xdotool_, window_;
    pid_t xvfb_ = -1;
};

// The wheel turns the page one row a notch, each of a quick turn's burst of
// notches too; the left button closes the help window, the right one ends
// the Viewer with 0. While it runs, the input mode has mouse input without
// quick-edit; afterwards it is as before.
TEST_F(WindowsConsole, WheelButtonsAndQuickEdit) {
    ASSERT_TRUE(Start(200)) << Screen().Dump();
    std::string before = ReadFile(directory_ / "start");
    ASSERT_NE(std::stoul(before, nullptr, 16) & QuickEdit, 0u) << before;
    ConsoleScreen s = Screen();
    EXPECT_EQ(s.mode & (MouseInput | QuickEdit | ExtendedFlags), MouseInput | ExtendedFlags) << std::hex << s.mode;

    Wheel(1);
    s = WaitForRow(1, "Zeile 2");
    EXPECT_EQ(s.Row(1), "Zeile 2") << s.Dump();
    Wheel(30);
    s = WaitForRow(1, "Zeile 32");
    EXPECT_EQ(s.Row(1), "Zeile 32") << s.Dump();
    Wheel(27, false);
    s = WaitForRow(1, "Zeile 5");
    EXPECT_EQ(s.Row(1), "Zeile 5") << s.Dump();

    // Notches while a search term is typed wait for no one: the keys
    // behind them come.
    Key("F7");
    s = WaitFor([](const ConsoleScreen& s) { return s.Dump().find("Suchen nach :") != std::string::npos; });
    ASSERT_NE(s.Dump().find("Suchen nach :"), std::string::npos) << s.Dump();
    Wheel(3);
    RunShell(xdotool_ + "type --window " + window_ + " 'Zeile 150' 2>/dev/null");
    Key("Return");
    s = WaitFor([](const ConsoleScreen& s) { return s.HasRow("Zeile 150"); });
    EXPECT_TRUE(s.HasRow("Zeile 150")) << s.Dump();
    Key("Home");
    s = WaitForRow(1, "Zeile 1");
    ASSERT_EQ(s.Row(1), "Zeile 1") << s.Dump();
    Wheel(4);
    s = WaitForRow(1, "Zeile 5");
    ASSERT_EQ(s.Row(1), "Zeile 5") << s.Dump();

    Key("F1");
    s = WaitFor([](const ConsoleScreen& s) { return s.Dump().find("Pagivor") != std::string::npos; });
    ASSERT_NE(s.Dump().find("Pagivor"), std::string::npos) << s.Dump();
    s = Until([&] { AtCell(40, 12, "click 1"); },
              [](const ConsoleScreen& s) { return s.Dump().find("Pagivor") == std::string::npos; });
    EXPECT_EQ(s.Dump().find("Pagivor"), std::string::npos) << s.Dump();
    EXPECT_EQ(s.Row(1), "Zeile 5") << s.Dump();

    EXPECT_EQ(End([&] { AtCell(40, 12, "click 3"); }), "0 " + before);
}

// A change of the window's size lays the page out again: 120 × 40 gives 38
// rows of the document and bars across the width; 60 × 20 (wine's console
// window is at least 20 × 20) the request to enlarge the window; 80 × 25 the
// page of 23 rows again, from the same top row.
TEST_F(WindowsConsole, WindowSizeChangeLaysThePageOutAgain) {
    ASSERT_TRUE(Start(200)) << Screen().Dump();
    Key("Down");
    ConsoleScreen s = WaitForRow(1, "Zeile 2");
    ASSERT_EQ(s.Row(1), "Zeile 2") << s.Dump();

    s = Until([&] { SizeInCells(120, 40); },
              [](const ConsoleScreen& s) { return s.columns == 120 && s.rows == 40 && s.Row(38) == "Zeile 39"; });
    ASSERT_EQ(s.columns, 120) << s.Dump();
    EXPECT_EQ(s.Row(1), "Zeile 2") << s.Dump();
    EXPECT_EQ(s.Row(38), "Zeile 39") << s.Dump();
    EXPECT_NE(s.Row(39).find("ESC = Quit."), std::string::npos) << s.Dump();
    // The bars in the bar colour to the last column, the page beside the
    // document's rows in the console's colours.
    EXPECT_EQ(s.Attribute(0, 119), 0x70u);
    EXPECT_EQ(s.Attribute(39, 119), 0x70u);
    EXPECT_EQ(s.Attribute(5, 79), 0x17u);
    EXPECT_NE(s.Attribute(5, 80), 0x17u);

    // The request from the top left on, on as many rows as it takes.
    s = Until([&] { SizeInCells(60, 20); }, [](const ConsoleScreen& s) { return s.columns == 60 && s.Row(1) == "."; });
    EXPECT_EQ(s.Row(0), "Bitte das Terminal auf mindestens 80\u00A0×\u00A024 Zeichen vergrößern") << s.Dump();
    EXPECT_EQ(s.Row(1), ".") << s.Dump();

    s = Until([&] { SizeInCells(80, 25); },
              [](const ConsoleScreen& s) { return s.columns == 80 && s.rows == 25 && s.Row(23) == "Zeile 24"; });
    EXPECT_EQ(s.Row(1), "Zeile 2") << s.Dump();
    EXPECT_EQ(s.Row(23), "Zeile 24") << s.Dump();
    EXPECT_EQ(End([&] { Key("Escape"); }).substr(0, 2), "0 ");
}

}  // namespace
