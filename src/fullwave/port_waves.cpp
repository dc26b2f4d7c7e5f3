/*
 * Turns openEMS probe text into spectra, and a feed's spectra into the waves leaving and entering
 * its port plane. read_probe parses the time and value columns, and spectrum sums them at the
 * chosen frequencies. feed_line solves one feed's three voltages and two currents for its
 * propagation per step and its impedance. feed_lines takes these from the loudest feed of each
 * layer and keeps their medians over frequency. port_plane_waves then uses that line to split
 * every feed into waves, which it moves to the port plane and scales by sqrt(Z).
 */
#include "fullwave/port_waves.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace quill {

namespace {

// Leading spaces and tabs are skipped. On success the view is advanced past the number, so a
// second call reads the next column.
bool number(std::string_view& text, double& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  if (res.ec != std::errc()) return false;
  text.remove_prefix(static_cast<size_t>(res.ptr - text.data()));
  return true;
}

}  // namespace

std::optional<ProbeSignal> read_probe(std::string_view text) {
  ProbeSignal s;
  while (!text.empty()) {
    // A last line without a newline has find return npos, which min clamps to the text's end.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank lines and lines beginning with '%' are skipped.
    if (line.empty() || line.front() == '%') continue;
    double t = 0, v = 0;
    if (!number(line, t) || !number(line, v)) return std::nullopt;
    s.t.push_back(t);
    s.v.push_back(v);
  }
  // At least two samples are needed, because spectrum takes its time step from the first two.
  if (s.t.size() < 2) return std::nullopt;
  return s;
}

std::vector<Cx> spectrum(const ProbeSignal& s, const std::vector<double>& f_hz) {
  std::vector<Cx> out;
  // The samples are taken as evenly spaced at the first interval.
  const double dt = s.t[1] - s.t[0];
  for (double f : f_hz) {
    // The phasor advances by a fixed step each sample: one exponential a frequency.
    const Cx step = std::polar(1.0, -2.0 * std::numbers::pi * f * dt);
    // The phase starts at t[0], so a signal whose samples begin later keeps its true phase.
    Cx phase = std::polar(1.0, -2.0 * std::numbers::pi * f * s.t[0]), sum = 0.0;
    for (size_t k = 0; k < s.v.size(); ++k) {
      sum += s.v[k] * phase;
      phase *= step;
      // Every 1024 samples the phasor is scaled back to magnitude 1, because rounding in the
      // repeated products would otherwise change its size.
      if (k % 1024 == 1023) phase /= std::abs(phase);  // no drift over long runs
    }
    out.push_back(sum * dt);
  }
  return out;
}

FeedLine feed_line(const std::array<Cx, 3>& v, const std::array<Cx, 2>& i) {
  // With V(s) = out exp(-g s) + in exp(g s), V1 + V3 = 2 cosh(g) V2. For example, a lossless g of
  // j0.1 gives a ratio of cos 0.1, about 0.995.
  Cx gs = std::acosh((v[0] + v[2]) / (2.0 * v[1]));
  // Of the two roots, the wave that advances in phase outward, or where the
  // line is more loss than phase, the one that decays outward.
  if (std::fabs(gs.imag()) > std::fabs(gs.real()) ? gs.imag() < 0.0 : gs.real() < 0.0) gs = -gs;
  const FeedWaves w = feed_waves(v, gs);
  // The currents half way: I(-s/2) + I(s/2) = 2 cosh(gamma s / 2) (out - in) / Z.
  return {gs, 2.0 * std::cosh(gs / 2.0) * (w.out - w.in) / (i[0] + i[1])};
}

FeedWaves feed_waves(const std::array<Cx, 3>& v, Cx gamma_step) {
  // V(s) = out exp(-gamma s) + in exp(gamma s) at s = -step and +step.
  const Cx e = std::exp(gamma_step), twice = 2.0 * std::sinh(2.0 * gamma_step);
  // V1 exp(g) - V3 exp(-g) leaves out * 2 sinh(2g), and the in wave follows in the same way. Both
  // waves are referred to the middle plane.
  return {(v[0] * e - v[2] / e) / twice, (v[2] * e - v[0] / e) / twice};
}

namespace {

/// The median of the real parts and of the imaginary parts, apart.
Cx median(std::vector<Cx> values) {
  auto middle = [&](auto part) {
    std::vector<double> x;
    for (const Cx& v : values) x.push_back(part(v));
    std::sort(x.begin(), x.end());
    const size_t h = x.size() / 2;
    // An even count averages the two middle values: {1, 3, 4, 9} gives 3.5.
    return x.size() % 2 ? x[h] : (x[h - 1] + x[h]) / 2.0;
  };
  return {middle([](Cx v) { return v.real(); }), middle([](Cx v) { return v.imag(); })};
}

}  // namespace

std::array<SweepLine, 2> feed_lines(const std::vector<std::array<FeedSpectra, 4>>& runs,
                                    const std::array<FeedPlace, 4>& places, const std::vector<double>& f_hz,
                                    bool layers_alike) {
  std::array<SweepLine, 2> lines{};
  for (const bool upper : {false, true}) {
    std::vector<Cx> gamma_per_hz, impedance;
    for (size_t f = 0; f < f_hz.size(); ++f) {
      const FeedSpectra* loudest = nullptr;
      size_t at = 0;
      for (const auto& run : runs)
        for (size_t j = 0; j < 4; ++j)
          if ((layers_alike || places[j].upper == upper) &&
              (!loudest || std::abs(run[j].v[1][f]) > std::abs(loudest->v[1][f]))) {
            loudest = &run[j];
            at = j;
          }
      // A layer with no feed skips the frequency. If no frequency has one, that layer's line stays
      // default-initialised.
      if (!loudest) continue;
      const FeedLine line = feed_line({loudest->v[0][f], loudest->v[1][f], loudest->v[2][f]},
                                      {loudest->i[0][f], loudest->i[1][f]});
      // Dividing by the step and the frequency gives gamma per metre per hertz. For example, 0.2j
      // over 1 mm at 1 GHz gives 2e-7j.
      gamma_per_hz.push_back(line.gamma_step / places[at].step / f_hz[f]);
      impedance.push_back(line.impedance);
    }
    if (!impedance.empty()) lines[upper ? 1 : 0] = {median(gamma_per_hz), median(impedance)};
  }
  return lines;
}

std::vector<PortWaves> port_plane_waves(const std::array<FeedSpectra, 4>& feeds,
                                        const std::array<FeedPlace, 4>& places, const std::vector<double>& f_hz,
                                        const std::array<SweepLine, 2>& lines) {
  std::vector<PortWaves> waves(f_hz.size());
  for (size_t f = 0; f < waves.size(); ++f)
    for (size_t j = 0; j < 4; ++j) {
      const SweepLine& l = lines[places[j].upper ? 1 : 0];
      // The fitted line is rescaled to this frequency, which takes gamma as proportional to
      // frequency.
      const Cx gamma = l.gamma_per_m_hz * f_hz[f];
      const FeedWaves w =
          feed_waves({feeds[j].v[0][f], feeds[j].v[1][f], feeds[j].v[2][f]}, gamma * places[j].step);
      const Cx back = std::exp(gamma * places[j].back), norm = std::sqrt(l.impedance);
      // b carries the outgoing wave back to the port plane with exp(gamma back); a removes that
      // factor from the incoming wave. Both are scaled by sqrt(Z).
      waves[f].b[j] = w.out * back / norm;
      waves[f].a[j] = w.in / back / norm;
    }
  return waves;
}

}  // namespace quill
