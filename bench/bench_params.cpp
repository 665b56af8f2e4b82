// Timings of the parameter model's hot paths, each as a ratio against a baseline measured in
// the same run on the same data, so the figures compare across machines:
//   nearest row:  bisection (pos_of) against a plain scan of the same table;
//   checksums:    the three preset checksums of a container against a bare CRC-32 of the same
//                 number of bytes;
//   preset file:  pset_write + pset_read against the program's safe write (tcSafeFile) and a
//                 read of as many bytes (medians of alternating single calls, the file system
//                 being noisy).

#include "tcCrc32.h"
#include "tcPresetFile.h"
#include "tcSafeFile.h"
#include "tcSettings.h"

#include "tcBenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

volatile uint64_t g_sink = 0;

// Median of single calls of a and b, taken in turn so that both see the same state of the file
// system; nanoseconds per call.
template <typename A, typename B>
std::pair<double, double> interleavedMedianNs(int calls, A a, B b)
{
    std::vector<double> ta;
    std::vector<double> tb;
    for (int i = 0; i < calls; ++i) {
        auto start = std::chrono::steady_clock::now();
        a();
        auto stop = std::chrono::steady_clock::now();
        ta.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
        start = std::chrono::steady_clock::now();
        b();
        stop = std::chrono::steady_clock::now();
        tb.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

uint32_t nearestByScan(const tcValueRow *rows, uint32_t count, float x)
{
    uint32_t best = 0;
    float distance = std::fabs(x - rows[0].value);
    for (uint32_t r = 1; r < count; ++r) {
        const float d = std::fabs(x - rows[r].value);
        if (d < distance) {
            best = r;
            distance = d;
        }
    }
    return best;
}

void benchNearestRow()
{
    std::printf("nearest row (pos_of) against a linear scan, every row and every midpoint:\n");
    const tcValueTableId tables[] = {tcValueTableId::InputGain, tcValueTableId::Level,
                                     tcValueTableId::Threshold, tcValueTableId::Time,
                                     tcValueTableId::Ratio,     tcValueTableId::Bandwidth,
                                     tcValueTableId::Frequency};
    const char *names[] = {"input gain", "level",     "threshold", "time",
                           "ratio",      "bandwidth", "frequency"};
    for (size_t t = 0; t < std::size(tables); ++t) {
        const tcValueTable &table = value_table(tables[t]);
        const uint32_t last = table.meaningful - 1;
        const MAP_FLOAT entry(1, table.rows[0].value, table.rows[0].value, table.rows[last].value,
                              table.rows, table.size, "bench");
        std::vector<float> probes;
        for (uint32_t r = 0; r <= last; ++r) {
            probes.push_back(table.rows[r].value);
            if (r < last) {
                probes.push_back((table.rows[r].value + table.rows[r + 1].value) / 2);
            }
        }
        for (float x : probes) {
            if (entry.pos_of(x) != nearestByScan(table.rows, table.meaningful, x)) {
                std::printf("  MISMATCH in %s at %g\n", names[t], double(x));
            }
        }
        const double bisect = bestNs(200, [&] {
            uint64_t sum = 0;
            for (float x : probes) {
                sum += entry.pos_of(x);
            }
            g_sink = g_sink + sum;
        });
        // The scan covers the full table as a search without bisection has to.
        const double scan = bestNs(200, [&] {
            uint64_t sum = 0;
            for (float x : probes) {
                sum += nearestByScan(table.rows, table.size, x);
            }
            g_sink = g_sink + sum;
        });
        std::printf("  %-10s %3u rows: pos_of %6.1f ns, scan %7.1f ns per value, ratio %.3f\n",
                    names[t], table.size, bisect / double(probes.size()),
                    scan / double(probes.size()), bisect / scan);
    }
}

void benchChecksums()
{
    SETTINGS settings;
    const tcParamCatalogue &catalogue = tcParamCatalogue::settings();
    for (int i = 0; i < catalogue.count(); ++i) {
        settings.set_pos(catalogue.at(i).id, uint32_t(i * 3), tcOrigin::PresetBuffer);
    }
    uint8_t raw[37 * 4];
    for (size_t i = 0; i < sizeof raw; ++i) {
        raw[i] = uint8_t(i * 7);
    }
    const double container =
        bestNs(20000, [&] { g_sink = g_sink + settings.checksums().crc_plain; });
    const double bare =
        bestNs(20000, [&] { g_sink = g_sink + crc_final(crc_block(crc_init(), raw, sizeof raw)); });
    std::printf("checksums of a container (3 groups, 37 positions): %.1f ns; bare CRC-32 of %zu "
                "bytes: %.1f ns; ratio %.3f\n",
                container, sizeof raw, bare, container / bare);
}

void benchPresetFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.q9");
    const QString rawPath = dir.filePath("raw.bin");
    SETTINGS settings;
    PSET_SUMMARY summary;
    summary.set_name("Bench Preset");
    const qsizetype size = pset_encode(summary, settings, 0).size();
    const QByteArray bytes(size, 'x');

    const auto [preset, raw] = interleavedMedianNs(
        301,
        [&] {
            pset_write(path, summary, settings);
            PSET_SUMMARY read;
            SETTINGS back;
            g_sink = g_sink + uint64_t(pset_read(path, read, back)) + read.crc_plain;
        },
        [&] {
            tcSafeFile::writeFile(rawPath, bytes);
            QFile in(rawPath);
            in.open(QIODevice::ReadOnly);
            g_sink = g_sink + uint64_t(in.readAll().size());
        });
    const double memory = bestNs(20000, [&] {
        const QByteArray data = pset_encode(summary, settings, 1);
        PSET_SUMMARY read;
        SETTINGS back;
        g_sink = g_sink + uint64_t(pset_decode(data, read, &back));
    });
    std::printf("preset file write + read (%lld bytes): %.1f us; raw atomic write + read of the "
                "same bytes: %.1f us; ratio %.3f (encode + decode in memory: %.1f us)\n",
                static_cast<long long>(size), preset / 1000, raw / 1000, preset / raw,
                memory / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchNearestRow();
    benchChecksums();
    benchPresetFile();
    return 0;
}
