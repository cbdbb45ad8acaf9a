// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rundown window over a real show document and timing engine on a stepped world, the show
// in a file of its own in a fresh folder.

#include "ShowCsv.hpp"
#include "ShowDocument.hpp"
#include "TFmRundown.hpp"
#include "TRundownModel.hpp"
#include "TempFolderTest.hpp"
#include "engine/EngineHarness.hpp"
#include "show/PostQueue.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::testing {

inline TCue CueOf(std::string title, std::int32_t duration = 60) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    return cue;
}

class RundownTest : public TempFolderTest, protected EngineWorld {
protected:
    // What the runner and the document post waits here until the test runs it; the document's
    // file writer posts from its own thread, hence the lock.
    PostQueue posted;
    TShowDocument document{engine, clock, posted.Poster()};
    // What escaped an operator action, as the program's error box would show it.
    std::vector<std::string> errors;
    std::unique_ptr<TFmRundown> window;
    std::string path;

    void TearDown() override {
        window.reset();
        EXPECT_TRUE(errors.empty()) << errors.front();
        TempFolderTest::TearDown();
    }

    // Writes the show's file, opens it and shows the window on it.
    void Open(std::vector<TCue> cues) {
        clock.second = 10 * 3600;
        TShow show;
        show.Cues = std::move(cues);
        path = PathOf("show.csv");
        Put(path, WriteShowCsv(show));
        ASSERT_FALSE(document.Open(path));
        window = std::make_unique<TFmRundown>(document, [this](const std::function<void()>& work) {
            try {
                work();
            } catch (const std::exception& e) {
                errors.emplace_back(e.what());
            }
        });
        window->show();
    }

    // The file as it is once the edits made are written, their results taken in.
    std::string FileText() {
        Settle();
        return Get(path);
    }
    // Every edit in the file and what that posted run, as the event loop would.
    void Settle() {
        document.Flush();
        RunPosted();
    }
    // The show as its file holds it after the edits made.
    TShow FileShow() {
        ShowOrError read = ReadShowCsv(FileText());
        if (auto* error = std::get_if<TShowFileError>(&read)) {
            ADD_FAILURE() << error->Message;
            return {};
        }
        return std::get<TShow>(read);
    }
    std::vector<std::string> FileTitles() {
        std::vector<std::string> titles;
        for (const TCue& cue : FileShow().Cues)
            titles.push_back(cue.Title);
        return titles;
    }
    // The titles as the table shows them.
    std::vector<std::string> TableTitles() const {
        std::vector<std::string> titles;
        const QAbstractItemModel* model = window->Table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles.push_back(
                model->index(row, TRundownModel::ColTitle).data().toString().toStdString());
        return titles;
    }

    QModelIndex Cell(int row, int column) const {
        return window->Table()->model()->index(row, column);
    }
    QString Text(int row, int column) const { return Cell(row, column).data().toString(); }

    template <class T = QWidget> T* Find(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool Enabled(const char* name) const { return Find(name)->isEnabled(); }
    void Click(const char* button) {
        QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
    }

    void RunPosted() { posted.Run(); }
    // Seconds of the wall clock and of the engine's tick, with the event loop after each.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.second = (clock.second + 1) % 86400;
            timers.Advance(1000);
            RunPosted();
        }
    }
};

} // namespace quorvane::testing
