// SPDX-License-Identifier: GPL-3.0-or-later

// MIDI through a real JACK server: the program's virtual port "Quorvane" opened as the settings
// ask, another JACK client connected to it sending notes, a program change and show control, and
// the engine and the show moving as the operator's keys would move them; the dialog's Learn.
#include "Eventually.hpp"
#include "JackServer.hpp"
#include "MidiSender.hpp"
#include "QtPoster.hpp"
#include "ShowDocument.hpp"
#include "TMidiControl.hpp"
#include "TMidiDialog.hpp"
#include "TempFolderTest.hpp"
#include "control/ControlWindowFixture.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Four cues, indices 0 to 3. Panel, index 2, lasts 45:00, which gives 2700 on the counter at 393.
const std::string kShow = "Title,Duration\r\n"
                          "Welcome,5:00\r\n"
                          "Keynote,20:00\r\n"
                          "Panel,45:00\r\n"
                          "Awards,10:00\r\n";

class MidiJack : public TempFolderTest, protected ControlWorld {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // CI installs jackd2: a server that does not come up is a failure, not a skip.
        ASSERT_EQ(server.Start(), "");
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The MIDI control drives the same engine and show document the window shows, and receives
        // QtPost as its poster.
        midi = std::make_unique<TMidiControl>(window->Engine(), &window->ShowDocument(), QtPost);
        window->SetMidiControl(midi.get());
    }
    // The order matters: the sender's client closes first, the window drops its pointer before the
    // control dies, and the JACK server stops last, after every client is gone.
    void TearDown() override {
        sender.Close();
        if (window)
            window->SetMidiControl(nullptr);
        midi.reset();
        window.reset();
        server.Stop();
        TempFolderTest::TearDown();
    }

    void OpenShow() {
        const std::string path = PathOf("day.csv");
        Put(path, kShow);
        dialogs.fileAnswers.push_back(QString::fromStdString(path));
        window->findChild<QAction*>(QStringLiteral("MnOpenShow"))->trigger();
        ASSERT_TRUE(window->ShowDocument().IsOpen());
    }

    // Connect returns an empty string on success. Otherwise it returns the reason, which the
    // assertion prints.
    void ConnectSender() { ASSERT_EQ(sender.Connect(*midi), ""); }
    void Send(std::vector<unsigned char> bytes) { sender.Send(std::move(bytes)); }

    CounterState State() { return window->Engine().CurrentState(); }
    std::optional<std::size_t> Current() { return window->ShowDocument().Runner().Current(); }

    JackServer server;
    std::unique_ptr<TFmMain> window;
    std::unique_ptr<TMidiControl> midi;
    MidiSender sender;
};

TEST_F(MidiJack, NotesAProgramChangeAndShowControlRunTheShow) {
    OpenShow();
    TMidiSettings settings;
    settings.Enabled = true;
    settings.Bindings[0] = "note 60 ch 1";   // Run
    settings.Bindings[1] = "note 61 any";    // Pause
    settings.Bindings[12] = "program 0 any"; // Load Cue: program 0 is cue 1
    // Apply returns an empty QString when the settings took effect. The port must then be open on
    // JACK.
    ASSERT_EQ(midi->Apply(settings), QString());
    ASSERT_TRUE(midi->IsOpen());
    EXPECT_EQ(midi->Input().ApiName(), "JACK");
    ConnectSender();

    // Program change on channel 5, program 1. With "program 0 any", program 0 is cue 1, so program
    // 1 loads cue 2 (Current() == 1) without running it.
    Send({0xC4, 1});
    EXPECT_TRUE(Eventually([&] { return Current() == 1u; }));
    EXPECT_EQ(State(), CounterState::Stopped);
    // Note-on, channel 1, key 60, velocity 100. This matches "note 60 ch 1" and fires Run.
    Send({0x90, 60, 100});
    EXPECT_TRUE(Eventually([&] { return State() == CounterState::Running; }));
    // Note-on on channel 6: the Pause binding says "any", so the channel does not matter.
    Send({0x95, 61, 100});
    EXPECT_TRUE(Eventually([&] { return State() == CounterState::Paused; }));

    // Show control GO to the all-call device with cue "3". It loads Panel (index 2) and runs it.
    Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, '3', 0xF7});
    EXPECT_TRUE(Eventually([&] { return Current() == 2u && State() == CounterState::Running; }));
    // The counter starts at Panel's full 45 minutes, which is 2700.
    EXPECT_EQ(window->Engine().Counter.Count, 45 * 60);
    Send({0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x02, 0xF7}); // STOP
    EXPECT_TRUE(Eventually([&] { return State() == CounterState::Paused; }));
    // None of the incoming events were lost between the JACK input and the dispatcher.
    EXPECT_EQ(midi->Input().Dropped(), 0u);
}

TEST_F(MidiJack, LearnMapsTheNextNoteWhichThenFiresItsCommand) {
    // The dialog as View > "MIDI..." runs it, modal; OK keeps what it applied.
    bool driven = false;
    // The zero-delay timer fires inside the modal dialog's event loop, which begins when MnMidi is
    // triggered at 437.
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = qobject_cast<TMidiDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The guard rejects the dialog on every early return from a failed ASSERT, so the modal
        // loop started at 437 still ends.
        const auto done = qScopeGuard([dialog] { dialog->reject(); });
        auto* learnRun = dialog->findChild<QPushButton*>(QStringLiteral("btnMidiLearnRun"));
        auto* learnPause = dialog->findChild<QPushButton*>(QStringLiteral("btnMidiLearnPause"));
        ASSERT_TRUE(learnRun && learnPause);

        // Escape, or a second click, stops learning and leaves the dialog open.
        QTest::mouseClick(learnPause, Qt::LeftButton);
        ASSERT_TRUE(midi->IsOpen()) << "Learn opens MIDI: " << midi->Status().toStdString();
        // Learning() holds the command being learnt: 1 is Pause, 0 is Run, and -1 is none.
        EXPECT_EQ(dialog->Learning(), 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog->Learning(), -1);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(learnPause, Qt::LeftButton);
        // The first click starts learning and the second stops it, leaving the button unchecked.
        QTest::mouseClick(learnPause, Qt::LeftButton);
        EXPECT_EQ(dialog->Learning(), -1);
        EXPECT_FALSE(learnPause->isChecked());

        // The sender connects only now, because clicking Learn is what opened the port.
        ConnectSender();
        QTest::mouseClick(learnRun, Qt::LeftButton);
        ASSERT_EQ(dialog->Learning(), 0);
        // Note-on, channel 3, key 64. Learn writes it into the Run field as "note 64 ch 3".
        Send({0x92, 64, 90});
        auto* binding = dialog->findChild<QLineEdit*>(QStringLiteral("edMidiRun"));
        EXPECT_TRUE(Eventually([&] { return binding->text() == QStringLiteral("note 64 ch 3"); },
                               [&] { return binding->text(); }));
        EXPECT_EQ(dialog->Learning(), -1);
        EXPECT_EQ(State(), CounterState::Stopped) << "the learnt note fires nothing";

        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("MidiButtons"));
        // OK keeps the learnt binding and closes the dialog, so the guard's reject has nothing
        // left to do.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        driven = true;
    });
    window->findChild<QAction*>(QStringLiteral("MnMidi"))->trigger();
    // "driven" is set only when the lambda reaches its end, so an early ASSERT return inside it
    // fails here.
    ASSERT_TRUE(driven);
    EXPECT_EQ(window->MidiSettings().Bindings[0], "note 64 ch 3");
    EXPECT_TRUE(window->MidiSettings().Enabled);
    ASSERT_TRUE(midi->IsOpen());
    // OK opened the ports afresh: the sender connects again.
    ConnectSender();
    // The same note now matches the saved Run binding and starts the counter.
    Send({0x92, 64, 90});
    EXPECT_TRUE(Eventually([&] { return State() == CounterState::Running; }));
}

} // namespace
