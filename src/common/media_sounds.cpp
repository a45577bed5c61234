/*
 * Builds four named alert sounds in memory as 16-bit samples and turns sound names into .wav
 * paths. Each recipe makes its own Synth, adds tones and filtered noise into one shared buffer of
 * doubles at offsets in seconds, then calls samples() last to scale, fade and round the mix. Since
 * the voices add up, they may overlap freely, and their amplitudes matter only relative to each
 * other.
 */
#include "media.h"
#include "media_parts.h"

#include <QDir>
#include <QtMath>

#include <algorithm>
#include <cmath>

// The shipped sounds, synthesised (16-bit PCM mono 22050 Hz).
namespace zozi::media {
namespace {

constexpr int kRate = parts::kSampleRate;

struct Synth {
    std::vector<double> s;
    quint32 seed = 0x2545F491u;

    explicit Synth(double seconds) : s(size_t(seconds * kRate), 0.0) {}

    // Returns a value from -1 up to just under 1. The seed is fixed, so a recipe gives the same
    // samples on each run, but adding or reordering calls that draw noise changes what follows.
    double noise()
    {
        // Relies on unsigned 32-bit wraparound; the low 8 bits are dropped because they repeat
        // soonest in this kind of generator.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24) * 2.0 - 1.0;
    }

    // One partial with a short attack and an exponential decay; partials above
    // the band limit are dropped so nothing folds back.
    void partial(double at, double freq, double amp, double tau, double attack = 0.004, double length = 10)
    {
        // At 22050 Hz the limit is 9922.5 Hz: a bell at 2637 Hz keeps its 3.01 partial (about
        // 7937) but loses the 4.2 one (about 11075).
        if (freq >= kRate * 0.45) return;
        const size_t from = size_t(at * kRate);
        const size_t to = std::min(s.size(), size_t((at + length) * kRate));
        for (size_t i = from; i < to; ++i) {
            const double t = double(i - from) / kRate;
            const double env = std::min(1.0, t / attack) * std::exp(-t / tau);
            s[i] += amp * env * std::sin(2 * M_PI * freq * t);
        }
    }

    void bell(double at, double freq, double amp, double tau)
    {
        partial(at, freq, amp, tau, 0.006);
        partial(at, freq * 2.0, amp * 0.32, tau * 0.55, 0.006);
        partial(at, freq * 3.01, amp * 0.12, tau * 0.35, 0.006);
        partial(at, freq * 4.2, amp * 0.06, tau * 0.2, 0.006);
    }

    // A tone that sounds steady for its length (alarm pulses).
    void pulse(double at, double length, double freq, double amp)
    {
        // Unlike partial(), nothing is dropped here, so five times freq must stay below half the
        // sample rate.
        const size_t from = size_t(at * kRate);
        const size_t to = std::min(s.size(), size_t((at + length) * kRate));
        for (size_t i = from; i < to; ++i) {
            const double t = double(i - from) / kRate;
            const double env = std::min({1.0, t / 0.004, (length - t) / 0.012});
            const double w = 2 * M_PI * freq * t;
            s[i] += amp * env * (std::sin(w) + 0.30 * std::sin(3 * w) + 0.12 * std::sin(5 * w));
        }
    }

    void click(double at, double length, double amp, double colour)
    {
        const size_t from = size_t(at * kRate);
        const size_t to = std::min(s.size(), size_t((at + length) * kRate));
        double lp = 0;
        for (size_t i = from; i < to; ++i) {
            const double t = double(i - from) / kRate;
            // One-pole low-pass: a colour near 1 lets the noise through bright, a small one such
            // as 0.08 leaves a dull thud.
            lp += colour * (noise() - lp);
            s[i] += amp * std::exp(-t / (length * 0.3)) * lp;
        }
    }

    std::vector<qint16> samples()
    {
        // The tiny floor keeps the division below defined when the buffer is silent.
        double peak = 1e-9;
        for (double v : s) peak = std::max(peak, std::abs(v));
        const double gain = 0.85 * 32767 / peak;
        // A tenth of a second, or a quarter of a very short sound.
        const size_t fade = std::min(s.size() / 4, size_t(kRate / 10));
        std::vector<qint16> out(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            double v = s[i] * gain;
            if (s.size() - i < fade) v *= 0.5 - 0.5 * std::cos(M_PI * double(s.size() - i) / fade); // no click at the end
            out[i] = qint16(std::lround(std::clamp(v, -32767.0, 32767.0)));
        }
        return out;
    }
};

} // namespace

std::vector<qint16> parts::synthesize(const QString& name)
{
    if (name == QLatin1String("beep")) {
        // alarm: urgent alternating high-low pulses
        Synth s(0.66);
        for (int i = 0; i < 4; ++i) s.pulse(i * 0.14, 0.11, i % 2 ? 1318.5 : 987.8, 1.0);
        return s.samples();
    }
    if (name == QLatin1String("chamar_empregado")) {
        // waiter call: soft ding-dong
        Synth s(1.1);
        s.bell(0.0, 659.3, 1.0, 0.32);
        s.bell(0.34, 523.3, 1.0, 0.42);
        return s.samples();
    }
    if (name == QLatin1String("responder_empregado")) {
        // answered / paid: quick rising two-note chime
        Synth s(0.55);
        s.bell(0.0, 1046.5, 0.8, 0.12);
        s.bell(0.09, 1568.0, 1.0, 0.16);
        return s.samples();
    }
    if (name == QLatin1String("euro")) {
        // payment prompt: register key, drawer, bell and coins
        Synth s(1.2);
        s.click(0.0, 0.03, 0.9, 0.6);
        s.partial(0.0, 140, 0.5, 0.03, 0.002, 0.15);
        s.click(0.07, 0.16, 0.35, 0.08);
        s.bell(0.14, 2093.0, 1.0, 0.30);
        s.partial(0.14, 2093.0 * 2.76, 0.25, 0.10, 0.003);
        s.bell(0.24, 2637.0, 0.8, 0.34);
        for (int i = 0; i < 7; ++i) {
            // The jitter stays within 0.02 s, less than half the 0.055 s step, so the coins keep
            // their order.
            const double at = 0.30 + 0.055 * i + 0.02 * s.noise();
            s.partial(at, 3200 + 1600 * (0.5 + 0.5 * s.noise()), 0.22, 0.025, 0.001, 0.12);
        }
        return s.samples();
    }
    // An unknown name gives an empty vector; matching is case-sensitive.
    return {};
}

QString soundPath(const QString& name)
{
    QString n = parts::normalize(name);
    if (!n.contains(QLatin1Char('/'))) n.prepend(QLatin1String("sons/"));
    if (!n.endsWith(QLatin1String(".wav"))) n.append(QLatin1String(".wav"));
    // Resolved against the working directory at the time of the call, so "beep" depends on where
    // the process is then.
    return QDir::current().absoluteFilePath(n);
}

} // namespace zozi::media
