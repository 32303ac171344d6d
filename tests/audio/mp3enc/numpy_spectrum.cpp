/*
 * Finds a Python that can import numpy, pipes raw samples to a short script there, and reads the
 * peak's frequency and level back from the one line it prints.
 */
#include "tests/audio/mp3enc/numpy_spectrum.h"

#include <sstream>
#include <string>

#include "tests/support/outside_tool.h"

namespace mp3check {
namespace {

// The search starts outside processes, so its result is kept in a static for the rest of the run;
// an empty string means none was found.
const std::string& numpy_python() {
    static const std::string found = [] {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            if (testing_support::run_tool({candidate, "-c", "import numpy"}).exit_code == 0) {
                return std::string(candidate);
            }
        }
        return std::string();
    }();
    return found;
}

}  // namespace

bool numpy_available() {
    return !numpy_python().empty();
}

SpectrumPeak numpy_peak(const std::vector<int16_t>& x, int rate, size_t from, size_t n, double lo_hz,
                        double hi_hz) {
    SpectrumPeak peak;
    // A range that runs past the samples returns ok false, not a peak of a shortened range.
    if (numpy_python().empty() || from + n > x.size()) {
        return peak;
    }
    // A four-term Blackman-Harris window keeps a strong tone's leakage below -92 dB, far under the
    // levels these checks look for.
    const std::string script =
        "import sys, numpy as np\n"
        "rate, lo, hi = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])\n"
        "x = np.frombuffer(sys.stdin.buffer.read(), dtype='<i2').astype(np.float64)\n"
        "n = len(x); k = np.arange(n) * 2 * np.pi / (n - 1)\n"
        "w = 0.35875 - 0.48829 * np.cos(k) + 0.14128 * np.cos(2 * k) - 0.01168 * np.cos(3 * k)\n"
        "a = np.abs(np.fft.rfft(x * w)) * 2 / w.sum() / 32768\n"
        "f = np.fft.rfftfreq(n, 1.0 / rate)\n"
        "band = (f >= lo) & (f <= hi)\n"
        "i = np.argmax(np.where(band, a, -1))\n"
        "print('%.3f %.3f' % (f[i], 20 * np.log10(max(a[i], 1e-12))))\n";
    // The script reads these bytes as little-endian 16-bit values, so the host must store them
    // that way.
    const std::string input(reinterpret_cast<const char*>(x.data() + from), n * sizeof(int16_t));
    const testing_support::ToolResult r = testing_support::run_tool(
        {numpy_python(), "-c", script, std::to_string(rate), std::to_string(lo_hz), std::to_string(hi_hz)},
        input);
    std::istringstream line(r.output);
    // Both numbers must parse, so a script that exits with 0 but prints something else still
    // counts as failed.
    peak.ok = r.exit_code == 0 && static_cast<bool>(line >> peak.hz >> peak.dbfs);
    return peak;
}

}  // namespace mp3check
