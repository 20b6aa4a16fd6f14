/*
 * Checks the four mains filters bit for bit against a plain model that keeps one ring per channel.
 * A script of segments picks the channel masks, and each step gives the same drawn samples to the
 * filter and to the models of the channels present, then compares filtered and delayed outputs.
 * Filter and models carry state from call to call, so both must see the same samples in the same
 * order and restart together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TFiltro50Hz.h"
#include "TFiltro50Hz600Hz.h"
#include "TFiltro60Hz.h"
#include "TFiltro60Hz600Hz.h"

namespace {

// One channel of a mains filter as the algorithm states it: a ring of n values
// with write, oldest and delayed-read indexes advancing together.
class RedeReferencia {
 public:
  // The geometry must keep n > 2 * centro, so that the window of 2 * centro + 1 values fits in the
  // ring, and centro = 25 * periodo, so that the centre stands where k = 25 would. For 512, 150
  // and 6 the window has 301 values and 25 * 6 = 150.
  RedeReferencia(int n, int centro, int periodo, int k0, const std::int32_t* taps)
      : n_(n), centro_(centro), periodo_(periodo), k0_(k0), taps_(taps) {
    Reinicia();
  }
  void Reinicia() {
    anel_.assign(static_cast<std::size_t>(n_), 0);
    // The next write lands on the newest end of the window, 2 * centro after the oldest value. The
    // delayed read trails the write by centro + 1, so with centro = 150 it returns the sample of
    // 151 calls earlier, and zero before that.
    escrita_ = 2 * centro_;
    antigo_ = 0;
    atrasado_ = centro_ - 1;
  }
  // Filters x; true when the result did not fit in 16 bits.
  bool Passo(std::int16_t& x, std::int16_t& atrasado) {
    atrasado = Em(atrasado_);
    anel_[static_cast<std::size_t>(escrita_)] = x;
    // The table holds the pair taps from k0 to 24 first and the centre tap last: index 24 when k0
    // is 1, index 25 when k0 is 0.
    std::int64_t soma = std::int64_t{taps_[25 - k0_]} * Em(antigo_ + centro_);
    for (int k = k0_; k <= 24; ++k) {
      // One tap weighs two values at equal distances from the centre: with centro 150, periodo 6
      // and k = 24, offsets 144 and 156.
      const std::int32_t par = Em(antigo_ + periodo_ * k) + Em(antigo_ + 2 * centro_ - periodo_ * k);
      soma += std::int64_t{taps_[k - k0_]} * par;
    }
    // The shift rounds down and the division truncates toward zero, so the two can't become one
    // shift by 20: a soma of -1 gives -1 and then 0, while >> 20 would give -1.
    const std::int64_t y = (soma >> 16) / 16;
    // The result wraps rather than saturates: 40000 becomes -25536, and the comparison at the end
    // reports it.
    x = static_cast<std::int16_t>(y);
    escrita_ = (escrita_ + 1) % n_;
    antigo_ = (antigo_ + 1) % n_;
    atrasado_ = (atrasado_ + 1) % n_;
    return y != x;
  }

 private:
  std::int16_t Em(int i) const { return anel_[static_cast<std::size_t>(i % n_)]; }

  int n_, centro_, periodo_, k0_;
  const std::int32_t* taps_;
  std::vector<std::int16_t> anel_;
  int escrita_ = 0, antigo_ = 0, atrasado_ = 0;
};

struct FiltroRede {
  const char* nome;
  std::function<std::unique_ptr<TFiltroPente>()> cria;
  int n, centro, periodo, k0;
  const std::int32_t* taps;
};

const FiltroRede FiltrosRede[] = {
    {"TFiltro50Hz", [] { return std::make_unique<TFiltro50Hz>(); }, 512, 150, 6, 1, TapsT50},
    {"TFiltro60Hz", [] { return std::make_unique<TFiltro60Hz>(); }, 256, 125, 5, 0, TapsT60},
    {"TFiltro50Hz600Hz", [] { return std::make_unique<TFiltro50Hz600Hz>(); }, 1024, 300, 12, 1, TapsT50},
    {"TFiltro60Hz600Hz", [] { return std::make_unique<TFiltro60Hz600Hz>(); }, 512, 250, 10, 0, TapsT60},
};

constexpr std::uint32_t CanaisModulo = 0x1FC3;  // 0, 1, 6..12: what the modules send
constexpr std::uint32_t TodosCanais = 0x1FFF;

// Per-channel input: random values, full-scale extremes, full-scale square
// waves, and full-scale spikes over the negative full scale (the last drive
// the output beyond 16 bits).
class Sinal {
 public:
  void Sorteia(std::mt19937& r) {
    tipo_ = std::uniform_int_distribution<int>(0, 3)(r);
    meioPeriodo_ = std::uniform_int_distribution<int>(1, 400)(r);
    // From 601 up, the spikes of one segment are never closer than the longest window, 2 * 300 + 1
    // values, so no window holds two of them.
    intervalo_ = std::uniform_int_distribution<int>(601, 900)(r);
  }
  std::int16_t Proximo(std::mt19937& r) {
    const int k = k_++;
    switch (tipo_) {
      case 0:
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(r));
      case 1:
        return r() & 1 ? 32767 : -32768;
      case 2:
        return (k / meioPeriodo_) % 2 ? 32767 : -32768;
      default:
        return k % intervalo_ == 0 ? 32767 : -32768;
    }
  }

 private:
  int tipo_ = 0, meioPeriodo_ = 1, intervalo_ = 601, k_ = 0;
};

}  // namespace

// Frames of every mains filter against one reference per channel, through
// frames with channels missing for a while, channels present twice, single
// values (Filtra) between frames and restarts: outputs, delayed outputs and
// the lanes left alone all match.
TEST(FiltroRedeQuadro, ConfereComUmaReferenciaPorCanal) {
  enum Mascaras { Modulo, Todos, ModuloMenosUm, Aleatorias, Duplicado, UmAUm, Escalar };
  for (const FiltroRede& f : FiltrosRede) {
    SCOPED_TRACE(f.nome);
    std::mt19937 r(1234);
    const auto filtro = f.cria();
    std::vector<RedeReferencia> ref(TFiltro::NCanais, RedeReferencia(f.n, f.centro, f.periodo, f.k0, f.taps));
    std::vector<Sinal> sinais(TFiltro::NCanais);
    int estourados = 0, quadros = 0;

    // escalar: the loop over Filtra that runs without AVX2.
    const auto confere = [&](std::uint32_t canais, bool escalar = false) {
      alignas(32) std::int16_t v[TFiltro::Pistas], atrasados[TFiltro::Pistas], esperado[TFiltro::Pistas],
          esperadoAtrasado[TFiltro::Pistas];
      for (int c = 0; c < TFiltro::Pistas; ++c) {
        // Lanes without a channel in the mask must keep these markers, so a filter that writes to
        // them fails the comparison.
        v[c] = esperado[c] = static_cast<std::int16_t>(1000 + c);
        atrasados[c] = esperadoAtrasado[c] = static_cast<std::int16_t>(2000 + c);
      }
      for (int c = 0; c < TFiltro::NCanais; ++c)
        if ((canais >> c) & 1u) {
          v[c] = esperado[c] = sinais[static_cast<std::size_t>(c)].Proximo(r);
          // Only the models of channels in the mask step; the ring of an absent channel stands
          // still while the others move on.
          estourados += ref[static_cast<std::size_t>(c)].Passo(esperado[c], esperadoAtrasado[c]);
        }
      if (escalar)
        filtro->TFiltro::FiltraQuadro(v, atrasados, canais);
      else
        filtro->FiltraQuadro(v, atrasados, canais);
      ++quadros;
      for (int c = 0; c < TFiltro::Pistas; ++c) {
        ASSERT_EQ(v[c], esperado[c]) << "quadro " << quadros << " canal " << c;
        ASSERT_EQ(atrasados[c], esperadoAtrasado[c]) << "quadro " << quadros << " canal " << c;
      }
    };
    const auto umValor = [&](int c) {
      std::int16_t x = sinais[static_cast<std::size_t>(c)].Proximo(r), esperado = x, a, esperadoAtrasado;
      estourados += ref[static_cast<std::size_t>(c)].Passo(esperado, esperadoAtrasado);
      filtro->Filtra(c, x, a);
      ASSERT_EQ(x, esperado) << "canal " << c;
      ASSERT_EQ(a, esperadoAtrasado) << "canal " << c;
    };

    const Mascaras roteiro[] = {Modulo,        Modulo,        ModuloMenosUm, Modulo,     Todos,
                                Aleatorias,    Modulo,        UmAUm,         Modulo,     Duplicado,
                                Modulo,        ModuloMenosUm, Todos,         Aleatorias, Modulo,
                                ModuloMenosUm, UmAUm,         Todos,         Escalar,    Modulo};
    int trecho = 0;
    for (const Mascaras m : roteiro) {
      for (Sinal& s : sinais) s.Sorteia(r);
      // Restarts come before the 7th and 14th segments, in mid-run, when the rings already hold
      // samples.
      if (++trecho % 7 == 0) {
        filtro->Reinicia();
        for (RedeReferencia& k : ref) k.Reinicia();
      }
      // Drawn once per segment, so the same channel stays out throughout and comes back with its
      // ring behind the others.
      const int ausente = std::uniform_int_distribution<int>(0, TFiltro::NCanais - 1)(r);
      const int n = std::uniform_int_distribution<int>(50, 1500)(r);
      for (int k = 0; k < n; ++k) {
        switch (m) {
          case Modulo:
            confere(CanaisModulo);
            break;
          case Todos:
            confere(TodosCanais);
            break;
          case ModuloMenosUm:
            confere(CanaisModulo & ~(1u << ausente));
            break;
          case Aleatorias:
            confere(r() & TodosCanais);
            break;
          case Duplicado: {
            // A frame with one channel twice arrives as two frames.
            const auto c = static_cast<int>(r() % TFiltro::NCanais);
            // The OR brings c in even when the module's mask lacks it, so c steps twice and the
            // other channels of the mask once.
            confere(CanaisModulo | 1u << c);
            confere(1u << c);
            break;
          }
          case UmAUm:
            for (int c = 0; c < TFiltro::NCanais; ++c)
              if ((CanaisModulo >> c) & 1u) umValor(c);
            break;
          case Escalar:
            confere(r() & TodosCanais, true);
            break;
        }
        // A failed ASSERT inside a lambda only leaves that lambda, so the test has to stop here.
        if (HasFatalFailure()) return;
      }
    }
    // Without at least one result beyond 16 bits, the run would not have compared how filter and
    // model wrap.
    EXPECT_GT(estourados, 0);
  }
}
