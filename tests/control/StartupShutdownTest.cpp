// SPDX-License-Identifier: GPL-3.0-or-later

// The control window from its creation to its close: which settings file it reads, what it tells
// the operator on the way, the display window of the first showing, and what it writes at close.
#include "ControlWindowFixture.hpp"
#include "TFileNameEdit.hpp"
#include "TFmDisplay.hpp"
#include "TFmMain.hpp"
#include "TFontSelector.hpp"
#include "TempFolderTest.hpp"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace quorvane;
using namespace quorvane::testing;
namespace fs = std::filesystem;

namespace {

// The exact text the information box must show.
const QString missingFileText = QStringLiteral(
    "The specified ini file could not be found.\n\nIt will be created when the program closes.");

// Tests run as root, which ignores permission bits: a file that cannot be read is a folder, and a
// file that cannot be written lies in a folder that does not exist.
class StartupShutdownTest : public TempFolderTest, protected ControlWorld {
protected:
    std::unique_ptr<TFmMain> window;

    // The window goes before the temporary folder is removed.
    void TearDown() override {
        window.reset();
        TempFolderTest::TearDown();
    }

    // Builds the window only and does not show it, so any box raised while settings are read comes
    // before the window appears. The empty last argument is the user folder, which the "notes"
    // test sets.
    void Start(const std::string& argument) {
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                           ChooseSettingsFile({argument}, "/usr/bin/quorvane", ""));
    }
    void Show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Whether the window accepted the close request.
    bool Close() {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }
};

// Counts every line with an '=' in it, so section headers and blank lines are not counted, but a
// value containing '=' on a line of its own is.
int KeyCount(const std::string& content) {
    int keys = 0;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);)
        keys += line.find('=') != std::string::npos ? 1 : 0;
    return keys;
}

} // namespace

TEST_F(StartupShutdownTest, AMissingArgumentFileIsAnnouncedBeforeAnyWindowAndWrittenAtClose) {
    const std::string path = PathOf("talk.ini");
    Start(path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.boxes[0].text, missingFileText);
    EXPECT_FALSE(window->isVisible()) << "the box comes before the window shows";
    // The display window does not exist until the first showing.
    EXPECT_EQ(window->Display(), nullptr);
    EXPECT_TRUE(window->SettingsLoaded());

    Show();
    ASSERT_NE(window->Display(), nullptr) << "the first showing creates the display window";
    EXPECT_FALSE(window->Display()->isVisible()) << "\"Display Visible\" defaults to 0";
    EXPECT_EQ(window->Engine().CurrentState(), CounterState::Stopped);
    EXPECT_TRUE(Close());

    const std::string written = Get(path);
    // A full file of defaults has 46 keys. The next line checks two of them.
    EXPECT_EQ(KeyCount(written), 46);
    EXPECT_NE(written.find("[Times]\r\nCounter Interval=1000\r\nStart Time=10\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("Display Visible=0\r\n"), std::string::npos);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(StartupShutdownTest, AFileThatIsNoSettingsFileIsToldOfAndLeftAsItIs) {
    // What "Open With" of a text file would hand over.
    const std::string notes = PathOf("notes.txt");
    const std::string text = "Keynote 20 min\nPanel 45 min\n=\nthanks: [everyone]\n";
    Put(notes, text);
    const std::string user = PathOf("user");
    fs::create_directories(user);
    window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                       ChooseSettingsFile({notes}, "/usr/bin/quorvane", user));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("warning"));
    const std::string settings = (fs::path(user) / "quorvane.ini").string();
    for (const std::string& named : {notes, settings})
        EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(named)))
            << dialogs.boxes[0].text.toStdString();
    Show();
    // The defaults start at 10, as in the written [Times] section.
    EXPECT_EQ(window->Engine().Counter.StartTime, 10) << "the defaults";
    EXPECT_TRUE(Close());
    EXPECT_EQ(Get(notes), text) << "byte for byte as it was";
    EXPECT_NE(Get(settings).find("[Times]\r\n"), std::string::npos) << "saved where the box said";
}

TEST_F(StartupShutdownTest, AnExistingFileIsReadWithoutAMessageAndPlacesTheWindows) {
    const std::string path = PathOf("talk.ini");
    Put(path, "[Times]\r\nStart Time=300\r\n\r\n[Windows]\r\nMain Top=40\r\nMain Left=70\r\n"
              "Display Visible=1\r\nDisplay Top=100\r\nDisplay Left=200\r\nDisplay Width=640\r\n"
              "Display Height=360\r\n\r\n[Custom]\r\nKept=yes\r\n");
    Start(path);
    EXPECT_TRUE(dialogs.boxes.empty());
    // Main Left and Main Top become x = 70 and y = 40.
    EXPECT_EQ(window->pos(), QPoint(70, 40));
    // The count already shows 300 before the window is shown.
    EXPECT_EQ(window->Engine().Counter.Count, 300) << "Set Start ran with the loaded time";
    Show();
    TFmDisplay* display = window->Display();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->frameGeometry(), QRect(200, 100, 640, 360));

    // Closed while counting and with the display window maximised: the configured time is
    // saved, not the running count, and the maximised bounds with "Display Maximised" 1.
    window->Engine().actRun.Execute();
    timers.Advance(1000);
    // One 1000-tick interval takes the count from 300 to 299.
    ASSERT_EQ(window->Engine().Counter.Count, 299);
    // A double click on the display window's time maximises that window.
    display->LaTimeDblClick();
    ASSERT_TRUE(display->IsMaximised());
    const QRect maximised = display->OuterBounds();
    EXPECT_TRUE(Close());
    // Closing stops the count.
    EXPECT_EQ(window->Engine().CurrentState(), CounterState::Stopped);

    const std::string written = Get(path);
    EXPECT_NE(written.find("Start Time=300\r\n"), std::string::npos);
    EXPECT_NE(written.find("Display Maximised=1\r\n"), std::string::npos);
    const std::string bounds = "Display Top=" + std::to_string(maximised.top()) +
                               "\r\nDisplay Left=" + std::to_string(maximised.left()) +
                               "\r\nDisplay Width=" + std::to_string(maximised.width()) +
                               "\r\nDisplay Height=" + std::to_string(maximised.height()) + "\r\n";
    // The saved display bounds are the maximised outer bounds, not the 640×360 that were read.
    EXPECT_NE(written.find(bounds), std::string::npos) << written;
    // A section the program does not know is written back unchanged.
    EXPECT_NE(written.find("[Custom]\r\nKept=yes\r\n"), std::string::npos);
}

TEST_F(StartupShutdownTest, AFileThatCannotBeReadIsReportedAndNeverOverwritten) {
    const std::string path = PathOf("talk.ini");
    // A folder where the file should be cannot be read.
    fs::create_directory(path);
    Start(path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(path)));
    EXPECT_FALSE(window->SettingsLoaded());
    // The program goes on with the defaults.
    EXPECT_EQ(window->Engine().Controls.edCounterMode.ItemIndex(), 0);
    // The count starts from the default start time.
    EXPECT_EQ(window->Engine().Counter.Count, 10);
    Show();
    EXPECT_TRUE(Close());
    // The folder is never replaced by a settings file.
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(StartupShutdownTest, AFileThatCannotBeWrittenKeepsTheProgramOpen) {
    // The parent folder does not exist, so the file cannot be created at close.
    const std::string path = PathOf("no-folder/talk.ini");
    Start(path);
    Show();
    // Boxes from startup are dropped, so only the failed save's box is counted.
    dialogs.boxes.clear();
    EXPECT_FALSE(Close()) << "the close fails";
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("error"));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Cannot create file \"%1\". No such file or directory.")
                  .arg(QString::fromStdString(path)));
    EXPECT_TRUE(window->isVisible());

    // Once the folder is there, the next close goes through.
    fs::create_directory(folder / "no-folder");
    EXPECT_TRUE(Close());
    // The retried close writes the full set of 46 keys.
    EXPECT_EQ(KeyCount(Get(path)), 46);
}

namespace {

// When from is missing, a failure is recorded and text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST_F(StartupShutdownTest, StringsTheOperatorLeavesAloneAreWrittenBackByteForByte) {
    // A file as the program writes it, then given bytes of an older 8-bit file, a path longer
    // than a line editor takes by default, and a key of someone else's.
    const std::string path = PathOf("talk.ini");
    Start(path);
    Show();
    ASSERT_TRUE(Close());
    window.reset();
    // 0xE9 bytes are invalid as UTF-8. The checks below expect them shown as U+00E9.
    const std::string timing = "/t\xE9st/caf\xE9.wav";
    // More than 40000 characters.
    const std::string atEnd = "/" + std::string(40000, 'a') + "/end.wav";
    const std::string font = "Garamond \xE9t\xE9";
    std::string file = Get(path);
    file = Replaced(file, "Timing=\r\n", "Timing=" + timing + "\r\n");
    file = Replaced(file, "At End=\r\n", "At End=" + atEnd + "\r\n");
    // Anchored on the lines around it, so only the Font Name followed by Font Size=36 and Display
    // Mode At changes.
    file = Replaced(file, "Font Name=Arial\r\nFont Size=36\r\nDisplay Mode At",
                    "Font Name=" + font + "\r\nFont Size=36\r\nDisplay Mode At");
    file += "[Extra]\r\nNote=r\xE9sum\xE9\r\n\r\n";
    Put(path, file);

    Start(path);
    Show();
    auto* timingEditor = window->findChild<TFileNameEdit*>(QStringLiteral("edSoundTiming"));
    auto* atEndEditor = window->findChild<TFileNameEdit*>(QStringLiteral("edSoundAtEnd"));
    auto* fontSelector = window->findChild<TFontSelector*>(QStringLiteral("edTimeFontName"));
    ASSERT_TRUE(timingEditor && atEndEditor && fontSelector);
    // Shown as the code page such files were written in.
    EXPECT_EQ(timingEditor->Text(), QStringLiteral("/t\u00E9st/caf\u00E9.wav"));
    EXPECT_EQ(fontSelector->FontName(), QStringLiteral("Garamond \u00E9t\u00E9"));
    // Each byte of the long path is one character in the editor.
    EXPECT_EQ(atEndEditor->Text().size(), qsizetype(atEnd.size()));
    // The sound opens the file of that name: its bytes, not the text shown.
    sound.files.insert(timing);
    window->findChild<QPushButton*>(QStringLiteral("btTimingSoundPlay"))->click();
    EXPECT_EQ(sound.log, std::vector<std::string>{"timing play"});
    ASSERT_TRUE(Close());
    // Untouched strings, including the foreign section, are written back exactly as read.
    EXPECT_EQ(Get(path), file);
    window.reset();

    // What the operator edits is written as the editor holds it, in UTF-8.
    Start(path);
    Show();
    timingEditor = window->findChild<TFileNameEdit*>(QStringLiteral("edSoundTiming"));
    // Moves the cursor to the end without selecting, so the typed x is appended.
    timingEditor->Editor()->end(false);
    QTest::keyClicks(timingEditor->Editor(), QStringLiteral("x"));
    ASSERT_TRUE(Close());
    // The edited value is written as UTF-8: é becomes the two bytes C3 A9, and the x follows.
    EXPECT_EQ(Get(path),
              Replaced(file, "Timing=" + timing, "Timing=/t\xC3\xA9st/caf\xC3\xA9.wavx"));
}

TEST_F(StartupShutdownTest, ASessionEndClosesWithItsOwnSaveAlsoWhileAFailedSaveShowsItsBox) {
    const std::string path = PathOf("no-folder/talk.ini");
    std::vector<std::string> sessionSaves;
    // Records only the path that each session-end save is given.
    const auto sessionSave = [&sessionSaves](const std::string& saved, TTimerEngine&,
                                             const TWindowPlace&,
                                             bool) { sessionSaves.push_back(saved); };
    const struct {
        const char* name;
        bool operatorClosesFirst;
    } cases[] = {
        {"the session ends while the program runs", false},
        {"the session ends while the box of the operator's failed close is open", true},
    };
    for (const auto& c : cases) {
        Start(path);
        Show();
        dialogs.boxes.clear();
        sessionSaves.clear();
        QSignalSpy closed(window.get(), &TFmMain::Closed);
        if (c.operatorClosesFirst) {
            // The hook runs while the box of the failed close is open. It clears itself first, so
            // it runs once.
            dialogs.whileOpen = [&] {
                dialogs.whileOpen = nullptr;
                window->CloseAtSessionEnd(sessionSave);
            };
            // The file's folder does not exist, so the operator's exit fails with a box.
            window->MnExitClick();
            EXPECT_EQ(dialogs.boxes.size(), 1u) << c.name << ": the operator's box";
        } else {
            window->CloseAtSessionEnd(sessionSave);
            EXPECT_TRUE(dialogs.boxes.empty()) << c.name;
        }
        // The session end saves through its own function exactly once, with the chosen path.
        EXPECT_EQ(sessionSaves, std::vector<std::string>{path}) << c.name;
        // Closed is emitted once in both cases.
        EXPECT_EQ(closed.count(), 1) << c.name;
        EXPECT_FALSE(window->isVisible()) << c.name;
        window.reset();
    }
}
