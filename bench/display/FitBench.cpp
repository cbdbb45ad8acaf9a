// SPDX-License-Identifier: GPL-3.0-or-later

// What fitting the display window's text costs, offscreen: the fitted size computed on a resize
// at 1920 x 1080 (the pure function, and through the time label as a resize runs it), a message
// fitted to half of that, and the per-tick work of a fitted label whose size holds.
#include "FittedFont.hpp"
#include "TDisplayLabel.hpp"

#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

QFont TimeFont(const char* family) {
    QFont font(QString::fromLatin1(family), 36);
    font.setBold(true);
    return font;
}

void FittedTimeSize(benchmark::State& state, const char* family, const char* text) {
    const QFont font = TimeFont(family);
    const QString pattern = WidestDigitPattern(QString::fromLatin1(text), font);
    int width = 1920;
    for (auto _ : state) {
        // A size the font engine has not measured at yet, as in a real resize.
        benchmark::DoNotOptimize(FittedTimePixelSize(font, pattern, QSize(width, 1080)));
        width = width == 1920 ? 1919 : 1920;
    }
}
BENCHMARK_CAPTURE(FittedTimeSize, dejavu_full_width, "DejaVu Sans", "00:00:00");
BENCHMARK_CAPTURE(FittedTimeSize, dejavu_overtime, "DejaVu Sans", "-00:00:00");
BENCHMARK_CAPTURE(FittedTimeSize, liberation_clock, "Liberation Sans", "11:59:59 PM");

void ResizeFittedLabel(benchmark::State& state) {
    TDisplayLabel label(QStringLiteral("12:34:56"), nullptr);
    label.SetBaseFont(TimeFont("DejaVu Sans"));
    label.SetFit(TDisplayLabel::TFit::OneLine);
    bool wide = false;
    for (auto _ : state) {
        label.resize(wide ? 1920 : 1900, 1080);
        label.UpdateFit();
        wide = !wide;
    }
}
BENCHMARK(ResizeFittedLabel);

void FittedMessageSize(benchmark::State& state) {
    const QFont font = TimeFont("DejaVu Sans");
    const QString text = QStringLiteral(
        "Please wrap up now, the next speaker is waiting and the room must be cleared by ten");
    for (auto _ : state)
        benchmark::DoNotOptimize(FittedMessagePixelSize(font, text, QSize(1920, 540), 400));
}
BENCHMARK(FittedMessageSize);

// A tick of a fitted label: a new text of the same pattern, no new fit.
void TickOfFittedLabel(benchmark::State& state) {
    TDisplayLabel label(QStringLiteral("12:34:56"), nullptr);
    label.SetBaseFont(TimeFont("DejaVu Sans"));
    label.SetFit(TDisplayLabel::TFit::OneLine);
    label.resize(1920, 1080);
    label.UpdateFit();
    int second = 0;
    for (auto _ : state) {
        label.SetCaption(QStringLiteral("12:34:%1").arg(second, 2, 10, QLatin1Char('0')));
        second = (second + 1) % 60;
    }
}
BENCHMARK(TickOfFittedLabel);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
