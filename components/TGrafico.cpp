#include "TGrafico.h"

#include <QLabel>
#include <climits>
#include <cmath>
#include <limits>

#include "dvlGraph.h"

namespace {

constexpr double SemMaximo = std::numeric_limits<double>::lowest();

// Puts the cursor back where it was when the walk began.
class GuardaPosicao {
 public:
  explicit GuardaPosicao(ICursorDados* d) : d_(d), recNo_(d ? d->RecNo() : -1) {}
  ~GuardaPosicao() {
    if (d_ && recNo_ > 0) d_->SetRecNo(recNo_);
  }
  GuardaPosicao(const GuardaPosicao&) = delete;
  GuardaPosicao& operator=(const GuardaPosicao&) = delete;

 private:
  ICursorDados* d_;
  int recNo_;
};

bool E(const TVariavel* v, const char* nome) { return v && v->Campo.E(nome); }

bool EST(const TVariavel* v) { return E(v, "STMM") || E(v, "STMV"); }

// A value not measured (NaN) is no value, nor is a negative one except on the ST series.
bool Valido(const TVariavel* v, float valor) { return valor >= 0 || (EST(v) && !std::isnan(valor)); }

// The value a series draws: NaN (a gap) when it holds none.
float Desenhavel(const TVariavel& v, float valor) { return Valido(&v, valor) ? valor : NaoMedido; }

}  // namespace

TColor TVariavel::Cor() const {
  return Legenda ? DeQColor(Legenda->palette().color(QPalette::WindowText)) : clBlack;
}

TVariavel* TEixo::Add() {
  Variaveis.push_back(std::make_unique<TVariavel>());
  return Variaveis.back().get();
}

TReferenciasGrafico& ReferenciasGrafico() {
  static TReferenciasGrafico referencias;
  return referencias;
}

float Arredonda(double x, int decimais) {
  const double p = std::pow(10.0, decimais);
  const double passos = x * p;
  // A value within a millionth of a step below a multiple counts as that multiple.
  const double inteiros = std::floor(passos + 1e-6);
  if (passos - inteiros < 0.01f) return static_cast<float>(inteiros / p);
  return static_cast<float>((inteiros + 1) / p);
}

TGrafico::TGrafico(TdvlGraph* grafico)
    : EixoX(std::make_unique<TEixo>()),
      EixoY(std::make_unique<TEixo>()),
      EixoY2(std::make_unique<TEixo>()),
      Grafico(grafico),
      CorMarcador{clBlack, clLime, clYellow, clLime, clGreen, clLime, clGreen, clRed, clRed} {
  RegistroMarcador.fill(-1);
  const std::pair<TEixo*, TAxis*> pares[] = {
      {EixoX.get(), grafico->XAxis()}, {EixoY.get(), grafico->YAxis()}, {EixoY2.get(), grafico->YAxis2()}};
  for (auto [eixo, axis] : pares) {
    eixo->Origem = static_cast<float>(axis->OriginValue());
    eixo->Escala = eixo->EscalaPadrao = static_cast<float>(axis->ScalePerDivision());
    eixo->Decimais = axis->NumberOfDecimals();
  }
}

TGrafico::~TGrafico() = default;

TVariavel* TGrafico::VarX() const { return EixoX->Count() ? EixoX->Item(0) : nullptr; }

TVariavel* TGrafico::PrimeiraY() const { return EixoY->Count() ? EixoY->Item(0) : nullptr; }

ICursorDados* TGrafico::Dados() const { return VarX() ? VarX()->Campo.Dados : nullptr; }

TGrafico::Par TGrafico::ParDeReferencia() const {
  const TVariavel *x = VarX(), *y = PrimeiraY();
  if (!ReferenciasGrafico().Exame || ReferenciasGrafico().Exame->RecordCount() == 0) return Par::Nenhum;
  if (E(x, "TEMPO") && E(y, "FC")) return Par::FCxTempo;
  if (E(x, "TEMPO") && E(y, "VE")) return Par::VExTempo;
  if (E(x, "VE") && E(y, "VC")) return Par::VCxVE;
  return Par::Nenhum;
}

// A reference the exam does not give (empty, or the -1 of CV and CI not set) reads 0: no line, no scale.
double TGrafico::Referencia(const char* campo) const {
  const double valor = ReferenciasGrafico().Exame->AsFloat(campo);
  return valor > 0 ? valor : 0;
}

void TGrafico::AplicaReferencias(double& mX, double& mY, bool& mudouX, bool& mudouY) const {
  auto sobe = [](double valor, double& m, bool& mudou) {
    if (valor > 0 && valor > m) {
      m = valor;
      mudou = true;
    }
  };
  switch (ParDeReferencia()) {
    case Par::FCxTempo:
      sobe(Referencia("FCMAXPREV"), mY, mudouY);
      break;
    case Par::VExTempo:
      sobe(Referencia("MVV"), mY, mudouY);
      break;
    case Par::VCxVE:
      sobe(Referencia("MVV"), mX, mudouX);
      sobe(Referencia("CV"), mY, mudouY);
      sobe(Referencia("CI"), mY, mudouY);
      break;
    case Par::Nenhum:
      break;
  }
}

// A scale of zero or less is never set: the axis keeps its scale.
void TGrafico::NovaEscala(TAxis& eixo, double maximo, int indice) {
  const float escala =
      Arredonda((maximo - eixo.OriginValue()) * 1.1f / eixo.NumberOfDivisions(), eixo.NumberOfDecimals());
  if (!(escala > 0)) return;
  eixo.SetScalePerDivision(escala);
  automatica_[static_cast<std::size_t>(indice)] = false;
}

void TGrafico::Atualiza(bool soPressao) {
  Grafico->Refresh();
  Desenhado.fill(false);
  if (!soPressao) PrimeiroPonto = true;
}

void TGrafico::ReiniciaEscalas() {
  const std::pair<TEixo*, TAxis*> pares[] = {
      {EixoX.get(), Grafico->XAxis()}, {EixoY.get(), Grafico->YAxis()}, {EixoY2.get(), Grafico->YAxis2()}};
  for (auto [eixo, axis] : pares) {
    eixo->Escala = eixo->EscalaPadrao;
    axis->SetScalePerDivision(eixo->EscalaPadrao);
  }
  automatica_.fill(false);
  ValorMarcador.fill(0);
  RegistroMarcador.fill(-1);
  MarcadorAtual = 0;
  Atualiza(false);
}

void TGrafico::EscalaAutomatica() { automatica_.fill(true); }

bool TGrafico::AjustaEscala(bool soPressao) {
  TAxis* eixos[] = {Grafico->XAxis(), Grafico->YAxis(), Grafico->YAxis2()};
  double m[3];
  bool mudou[3] = {false, false, false};
  for (int i = 0; i < 3; ++i)
    m[i] = automatica_[static_cast<std::size_t>(i)] ? SemMaximo : eixos[i]->Maximo();

  auto compara = [&](TEixo& eixo, int i, bool guarda) {
    for (const auto& v : eixo.Variaveis) {
      const float valor = v->Valor();
      if (guarda) v->UltimoValor = valor;
      if (Valido(v.get(), valor) && valor > m[i]) {
        m[i] = valor;
        mudou[i] = true;
      }
    }
  };
  bool guarda = false;
  if (!soPressao && PrimeiroPonto) {
    PrimeiroPonto = false;
    AplicaReferencias(m[0], m[1], mudou[0], mudou[1]);
    guarda = true;
  }
  compara(*EixoX, 0, guarda);
  Grafico->SetUseSecondYAxis(false);
  compara(*EixoY, 1, guarda);
  Grafico->SetUseSecondYAxis(true);
  compara(*EixoY2, 2, guarda);
  Grafico->SetUseSecondYAxis(false);

  for (int i = 0; i < 3; ++i)
    if (mudou[i]) NovaEscala(*eixos[i], m[i], i);
  if (E(VarX(), "VO2") && E(PrimeiraY(), "VCO2") && (mudou[0] || mudou[1])) {
    const double maior = std::max(eixos[0]->ScalePerDivision(), eixos[1]->ScalePerDivision());
    eixos[0]->SetScalePerDivision(maior);
    eixos[1]->SetScalePerDivision(maior);
  }
  EixoX->Escala = static_cast<float>(eixos[0]->ScalePerDivision());
  EixoY->Escala = static_cast<float>(eixos[1]->ScalePerDivision());
  EixoY2->Escala = static_cast<float>(eixos[2]->ScalePerDivision());
  return mudou[0] || mudou[1] || mudou[2];
}

void TGrafico::DesenhaReferencias() {
  double mX = automatica_[0] ? SemMaximo : Grafico->XAxis()->Maximo();
  double mY = automatica_[1] ? SemMaximo : Grafico->YAxis()->Maximo();
  bool mudouX = false, mudouY = false;
  AplicaReferencias(mX, mY, mudouX, mudouY);
  if (mudouX) NovaEscala(*Grafico->XAxis(), mX, 0);
  if (mudouY) NovaEscala(*Grafico->YAxis(), mY, 1);
  EixoX->Escala = static_cast<float>(Grafico->XAxis()->ScalePerDivision());
  EixoY->Escala = static_cast<float>(Grafico->YAxis()->ScalePerDivision());
  Atualiza(false);
  Grafico->SetUseSecondYAxis(false);
  LinhasDeReferencia();
}

void TGrafico::LinhasDeReferencia() {
  const TReferenciasGrafico& r = ReferenciasGrafico();
  TAxis &x = *Grafico->XAxis(), &y = *Grafico->YAxis();
  auto horizontal = [&](double valor, TColor cor) {
    if (!(valor > 0)) return;
    Grafico->SetPlotColor(cor);
    Grafico->MoveScaledTo(static_cast<float>(x.OriginValue()), static_cast<float>(valor));
    Grafico->LineScaledTo(static_cast<float>(x.Maximo()), static_cast<float>(valor));
  };
  switch (ParDeReferencia()) {
    case Par::FCxTempo:
      horizontal(Referencia("FCMAXPREV"), r.CorFCMaxPrev);
      break;
    case Par::VExTempo:
      horizontal(Referencia("MVV"), r.CorMVV);
      break;
    case Par::VCxVE:
      if (const auto mvv = static_cast<float>(Referencia("MVV")); mvv > 0) {
        Grafico->SetPlotColor(r.CorMVV);
        Grafico->MoveScaledTo(mvv, static_cast<float>(y.OriginValue()));
        Grafico->LineScaledTo(mvv, static_cast<float>(y.Maximo()));
      }
      horizontal(Referencia("CV"), r.CorCV);
      horizontal(Referencia("CI"), r.CorCI);
      break;
    case Par::Nenhum:
      break;
  }
}

void TGrafico::Ponto(float x, float y) {
  Grafico->MoveScaledTo(x, y);
  Grafico->LineScaledTo(x, y);
}

void TGrafico::PontosDeReferencia() {
  const TReferenciasGrafico& r = ReferenciasGrafico();
  const auto xMax = static_cast<float>(Grafico->XAxis()->Maximo());
  const auto yMax = static_cast<float>(Grafico->YAxis()->Maximo());
  if (E(PrimeiraY(), "VE")) {
    Grafico->SetPlotColor(r.CorFCMaxPrev);
    Ponto(xMax, PrimeiraY()->Valor());
  }
  auto ponto = [&](double referencia, float x, float y, TColor cor) {
    if (!(referencia > 0)) return;
    Grafico->SetPlotColor(cor);
    Ponto(x, y);
  };
  auto nivel = [&](const char* campo, TColor cor) {
    const double valor = Referencia(campo);
    ponto(valor, xMax, static_cast<float>(valor), cor);
  };
  switch (ParDeReferencia()) {
    case Par::FCxTempo:
      nivel("FCMAXPREV", r.CorFCMaxPrev);
      break;
    case Par::VExTempo:
      nivel("MVV", r.CorMVV);
      break;
    case Par::VCxVE: {
      const double mvv = Referencia("MVV");
      ponto(mvv, static_cast<float>(mvv), yMax, r.CorMVV);
      nivel("CV", r.CorCV);
      nivel("CI", r.CorCI);
      break;
    }
    case Par::Nenhum:
      break;
  }
}

void TGrafico::BarraPressao() {
  if (EixoY2->Count() < 2 || !E(VarX(), "TEMPO") || !E(EixoY2->Item(0), "PAS") || !E(EixoY2->Item(1), "PAD"))
    return;
  const float pas = EixoY2->Item(0)->Valor(), pad = EixoY2->Item(1)->Valor(), t = VarX()->Valor();
  if (!(pas >= 0 && pad >= 0)) return;
  const bool antes = Grafico->UseSecondYAxis();
  Grafico->SetUseSecondYAxis(true);
  Grafico->SetPlotColor(EixoY2->Item(0)->Cor());
  Grafico->MoveScaledTo(t, pas);
  Grafico->LineScaledTo(t, pad);
  Grafico->SetUseSecondYAxis(antes);
}

void TGrafico::PlotaPonto(bool soPressao) {
  if (!VarX()) return;
  if (soPressao) {
    BarraPressao();
    return;
  }
  if (PrimeiroPonto) {
    PrimeiroPonto = false;
    for (TEixo* eixo : {EixoY.get(), EixoY2.get(), EixoX.get()})
      for (const auto& v : eixo->Variaveis) v->UltimoValor = v->Valor();
    Grafico->SetUseSecondYAxis(false);
    LinhasDeReferencia();
    BarraPressao();
    return;
  }
  const float xAnterior = VarX()->UltimoValor, xAtual = VarX()->Valor();
  auto serie = [&](TVariavel& v) {
    const float atual = v.Valor();
    // A line joins two values; a sample without one leaves a gap on both sides.
    const float anterior = Desenhavel(v, v.UltimoValor), medido = Desenhavel(v, atual);
    if (!std::isnan(anterior) && !std::isnan(medido)) {
      Grafico->SetPlotColor(v.Cor());
      Grafico->SegmentoMedido(xAnterior, anterior, xAtual, medido);
    }
    v.UltimoValor = atual;
  };
  Grafico->SetUseSecondYAxis(false);
  for (const auto& v : EixoY->Variaveis) serie(*v);
  if (EixoY2->Count()) {
    Grafico->SetUseSecondYAxis(true);
    BarraPressao();
    for (const auto& v : EixoY2->Variaveis)
      if (!E(v.get(), "PAS") && !E(v.get(), "PAD")) serie(*v);
    Grafico->SetUseSecondYAxis(false);
  }
  VarX()->UltimoValor = xAtual;
}

void TGrafico::PlotaPontoMetabolico(bool soPressao) {
  if (!VarX()) return;
  const int larguraAntiga = Grafico->PenWidth();
  Grafico->SetPenWidth(4);
  if (soPressao) {
    BarraPressao();
  } else if (PrimeiroPonto) {
    PrimeiroPonto = false;
    for (TEixo* eixo : {EixoY.get(), EixoY2.get(), EixoX.get()})
      for (const auto& v : eixo->Variaveis) v->UltimoValor = v->Valor();
    Grafico->SetUseSecondYAxis(false);
    PontosDeReferencia();
    BarraPressao();
  } else {
    const float xAtual = VarX()->Valor();
    auto serie = [&](TVariavel& v) {
      const float atual = v.Valor();
      if (Valido(&v, atual) && (EST(&v) || v.UltimoValor >= 0)) {
        Grafico->SetPlotColor(v.Cor());
        Ponto(xAtual, atual);
      }
      v.UltimoValor = atual;
    };
    Grafico->SetUseSecondYAxis(false);
    for (const auto& v : EixoY->Variaveis) serie(*v);
    if (EixoY2->Count()) {
      Grafico->SetUseSecondYAxis(true);
      BarraPressao();
      for (const auto& v : EixoY2->Variaveis)
        if (!E(v.get(), "PAS") && !E(v.get(), "PAD")) serie(*v);
      Grafico->SetUseSecondYAxis(false);
    }
    VarX()->UltimoValor = xAtual;
  }
  Grafico->SetPenWidth(larguraAntiga);
}

void TGrafico::AdicionaPonto(bool soPressao) {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return;
  if (soPressao) {
    if (AjustaEscala(true)) {
      Atualiza(true);
      DesenhaTodos(true);
    } else {
      PlotaPonto(true);
    }
    return;
  }
  const bool primeiro = PrimeiroPonto;
  if (AjustaEscala(false)) {
    Atualiza(false);
    DesenhaTodos(false);
    return;
  }
  PrimeiroPonto = primeiro;
  if (!primeiro) {
    PlotaPonto(false);
    return;
  }
  // A new series starts from the first record and runs on to the current one.
  const int atual = d->RecNo();
  d->First();
  PlotaPonto(false);
  d->SetRecNo(atual);
  if (atual > 1) PlotaPonto(false);
}

void TGrafico::Percorre(bool soPressao, bool metabolico, int ate) {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return;
  GuardaPosicao guarda(d);
  if (!soPressao) PrimeiroPonto = true;
  for (d->First(); !d->Eof() && d->RecNo() <= ate; d->Next()) {
    if (metabolico)
      PlotaPontoMetabolico(soPressao);
    else
      PlotaPonto(soPressao);
  }
}

// Fits the scales to every record and updates the axes; false when there is nothing to plot.
bool TGrafico::AjustaEscalasDeTodos(bool soPressao) {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return false;
  {
    GuardaPosicao guarda(d);
    if (!soPressao) PrimeiroPonto = true;
    for (d->First(); !d->Eof(); d->Next()) AjustaEscala(soPressao);
  }
  Atualiza(soPressao);
  return true;
}

void TGrafico::PlotaTodos(bool soPressao) {
  if (AjustaEscalasDeTodos(soPressao)) DesenhaTodos(soPressao);
}

void TGrafico::PlotaTodosMetabolicos(bool soPressao) {
  if (AjustaEscalasDeTodos(soPressao)) DesenhaTodosMetabolicos(soPressao);
}

void TGrafico::PlotaAteRegistro(int registro) {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return;
  {
    GuardaPosicao guarda(d);
    PrimeiroPonto = true;
    for (d->First(); !d->Eof() && d->RecNo() <= registro; d->Next()) AjustaEscala(false);
  }
  Atualiza(false);
  DesenhaAteRegistro(false, registro);
}

void TGrafico::RedesenhaGrupo(std::initializer_list<int> grupo) {
  const int atual = MarcadorAtual;
  for (int s : grupo) {
    MarcadorAtual = s;
    if (s == 7)
      DesenhaRetaVExVCO2();
    else
      DesenhaMarcador(true);
  }
  MarcadorAtual = atual;
}

void TGrafico::DesenhaTodos(bool soPressao) {
  Percorre(soPressao, false, INT_MAX);
  if (MarcadoresMostrados) RedesenhaGrupo({0, 1, 2});
}

void TGrafico::DesenhaTodosMetabolicos(bool soPressao) {
  Percorre(soPressao, true, INT_MAX);
  if (MarcadoresMostrados) RedesenhaGrupo({3, 4});
}

void TGrafico::DesenhaAteRegistro(bool soPressao, int registro) {
  Percorre(soPressao, true, registro);
  if (MarcadoresMostrados) RedesenhaGrupo({3, 4, 5, 6, 7});
}

// ---------------------------------------------------------------- marcadores

void TGrafico::LinhaMarcador(int s) {
  TAxis& y = *Grafico->YAxis();
  Grafico->SetPlotColor(CorMarcador[static_cast<std::size_t>(s)]);
  Grafico->MoveScaledTo(ValorMarcador[static_cast<std::size_t>(s)], static_cast<float>(y.OriginValue()));
  Grafico->LineScaledTo(ValorMarcador[static_cast<std::size_t>(s)], static_cast<float>(y.Maximo()));
}

void TGrafico::DesenhaMarcador(bool exclusivo) {
  const int s = Atual();
  if (Desenhado[static_cast<std::size_t>(s)]) return;
  if (exclusivo) Grafico->SetPenMode(pmNotXor);
  LinhaMarcador(s);
  if (exclusivo) Grafico->SetPenMode(pmCopy);
  Desenhado[static_cast<std::size_t>(s)] = true;
}

void TGrafico::ApagaMarcador() {
  const int s = Atual();
  if (!Desenhado[static_cast<std::size_t>(s)]) return;
  Grafico->SetPenMode(pmNotXor);
  LinhaMarcador(s);
  Grafico->SetPenMode(pmCopy);
  Desenhado[static_cast<std::size_t>(s)] = false;
}

void TGrafico::RedesenhaMarcador() {
  const int s = Atual();
  if (!Desenhado[static_cast<std::size_t>(s)]) return;
  Desenhado[static_cast<std::size_t>(s)] = false;
  DesenhaMarcador(true);
}

void TGrafico::AlteraCorMarcador(TColor cor) {
  if (!MarcadoresMostrados) {
    CorMarcador[static_cast<std::size_t>(Atual())] = cor;
    return;
  }
  ApagaMarcador();
  CorMarcador[static_cast<std::size_t>(Atual())] = cor;
  DesenhaMarcador(true);
}

void TGrafico::Mostra(std::initializer_list<int> grupo, bool mostra) {
  for (int s : grupo) {
    MarcadorAtual = s;
    if (mostra)
      DesenhaMarcador(true);
    else
      ApagaMarcador();
  }
  MarcadoresMostrados = mostra;
}

void TGrafico::MostraMarcadores(bool mostra) { Mostra({0, 1, 2}, mostra); }
void TGrafico::MostraMarcadoresMetabolicos(bool mostra) { Mostra({3, 4}, mostra); }
void TGrafico::MostraMarcadores5e6(bool mostra) { Mostra({5, 6}, mostra); }
void TGrafico::MostraMarcador8(bool mostra) { Mostra({8}, mostra); }

void TGrafico::MostraRetaVExVCO2(bool mostra) {
  if (mostra)
    DesenhaRetaVExVCO2();
  else
    ApagaRetaVExVCO2();
  MarcadoresMostrados = mostra;
}

void TGrafico::PosicionaMarcadorPorValor(float x) {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return;
  GuardaPosicao guarda(d);
  TVariavel* vx = VarX();
  const int ultimo = d->RecordCount();
  if (vx->Campo.E("TEMPO")) {
    if (vx->Valor() < x - 0.05f) {
      while (vx->Valor() < x && d->RecNo() < ultimo) d->Next();
    } else {
      while (vx->Valor() > x && d->RecNo() > 1) d->Prior();
    }
  } else {
    d->First();
    float extremo = vx->Valor();
    int registroExtremo = d->RecNo();
    if (vx->Valor() < x) {
      while (vx->Valor() < x && d->RecNo() < ultimo) {
        d->Next();
        if (vx->Valor() > extremo) extremo = vx->Valor(), registroExtremo = d->RecNo();
      }
      if (vx->Valor() < x && x > extremo) d->SetRecNo(registroExtremo);
    } else {
      while (vx->Valor() > x && d->RecNo() < ultimo) {
        d->Next();
        if (vx->Valor() < extremo) extremo = vx->Valor(), registroExtremo = d->RecNo();
      }
      if (vx->Valor() > x && x < extremo) d->SetRecNo(registroExtremo);
    }
  }
  ValorMarcador[static_cast<std::size_t>(Atual())] = vx->Valor();
  RegistroMarcador[static_cast<std::size_t>(Atual())] = d->RecNo();
}

float TGrafico::XNoRegistro(int registro) const {
  ICursorDados* d = Dados();
  GuardaPosicao guarda(d);
  d->SetRecNo(registro);
  return VarX()->Valor();
}

void TGrafico::PoeNoRegistro(int slot, int registro) {
  RegistroMarcador[static_cast<std::size_t>(slot)] = registro;
  ValorMarcador[static_cast<std::size_t>(slot)] = registro > 0 ? XNoRegistro(registro) : 0;
}

void TGrafico::PosicionaMarcadorNoRegistro(int registro) {
  ICursorDados* d = Dados();
  if (!d || registro < 1 || registro > d->RecordCount()) return;
  PoeNoRegistro(Atual(), registro);
}

int TGrafico::MaisProximo(std::initializer_list<int> grupo, int x, int y) {
  float v, vy;
  int dx, dy;
  Grafico->GetValues(x, y, v, vy, dx, dy);
  int melhor = *grupo.begin();
  for (int s : grupo)
    if (std::fabs(v - ValorMarcador[static_cast<std::size_t>(s)]) <
        std::fabs(v - ValorMarcador[static_cast<std::size_t>(melhor)]))
      melhor = s;
  return melhor;
}

int TGrafico::MarcadorMaisProximo(int x, int y) { return MarcadorAtual = MaisProximo({0, 1, 2}, x, y); }

int TGrafico::MarcadorMaisProximoMetabolico(int x, int y) {
  return MarcadorAtual = MaisProximo({3, 4, 8}, x, y);
}

int TGrafico::Distancia(std::initializer_list<int> grupo, int x, int y) {
  const int s = MaisProximo(grupo, x, y);
  const TAxis& ex = *Grafico->XAxis();
  const auto p = static_cast<int>((ValorMarcador[static_cast<std::size_t>(s)] - ex.OriginValue()) *
                                  (Grafico->Xend() - Grafico->Xorigin()) /
                                  (ex.NumberOfDivisions() * ex.ScalePerDivision()));
  return std::abs((x - Grafico->Xorigin()) - p);
}

int TGrafico::DistanciaMarcadorMaisProximo(int x, int y) { return Distancia({0, 1, 2}, x, y); }

int TGrafico::DistanciaMarcadorMaisProximoMetabolico(int x, int y) { return Distancia({3, 4, 8}, x, y); }

int TGrafico::RegistroDoMaximo() {
  ICursorDados* d = Dados();
  if (!d || d->RecordCount() == 0) return -1;
  GuardaPosicao guarda(d);
  d->First();
  float maior = VarX()->Valor();
  int registro = -1;
  for (d->Next(); !d->Eof(); d->Next())
    if (VarX()->Valor() > maior) maior = VarX()->Valor(), registro = d->RecNo();
  return registro;
}

void TGrafico::PosicionaMarcadoresIniciais() {
  ICursorDados* d = Dados();
  const int n = d ? d->RecordCount() : 0;
  if (n == 0) {
    RegistroMarcador.fill(-1);
    ValorMarcador.fill(0);
  } else if (n == 1) {
    for (int s = 0; s < NumMarcadores; ++s) PoeNoRegistro(s, 1);
  } else {
    const std::pair<int, int> posicoes[] = {
        {0, 2}, {1, std::max(2, n / 2)}, {2, n}, {3, 2}, {4, n - 1}, {8, n}, {5, 2}, {6, n}};
    for (auto [slot, registro] : posicoes) PoeNoRegistro(slot, registro);
  }
}

void TGrafico::PosicionaMarcadoresIniciaisMetabolicos() {
  ICursorDados* d = Dados();
  const int n = d ? d->RecordCount() : 0;
  if (n == 0) {
    RegistroMarcador.fill(-1);
    ValorMarcador.fill(0);
    return;
  }
  if (n <= 2) {
    for (int s = 0; s < NumMarcadores; ++s) PoeNoRegistro(s, 1);
    return;
  }
  PoeNoRegistro(3, 2);
  PoeNoRegistro(5, 2);
  int pico = 1;
  if (TVariavel* y = PrimeiraY()) {
    GuardaPosicao guarda(d);
    d->First();
    float maior = y->Valor();
    for (d->Next(); !d->Eof(); d->Next())
      if (const float v = y->Valor(); v > maior || (std::isnan(maior) && !std::isnan(v))) maior = v, pico = d->RecNo();
  }
  if (pico == 1) pico = 3;
  for (int s : {4, 6, 8}) PoeNoRegistro(s, pico);
}

void TGrafico::CalculaLimitesMetabolicos() { PosicionaMarcadoresIniciaisMetabolicos(); }

void TGrafico::LinhaReta() {
  ICursorDados* exame = ReferenciasGrafico().Exame;
  const double a = exame ? exame->AsFloat("INCLINACAOVEXVCO2") : 0;
  const double b = exame ? exame->AsFloat("OFFSETVEXVCO2") : 0;
  const float x5 = ValorMarcador[5], x6 = ValorMarcador[6];
  Grafico->SetPenMode(pmNotXor);
  Grafico->SetPlotColor(CorMarcador[7]);
  Grafico->MoveScaledTo(x5, static_cast<float>(x5 * a + b));
  Grafico->LineScaledTo(x6, static_cast<float>(x6 * a + b));
  Grafico->SetPenMode(pmCopy);
}

void TGrafico::DesenhaRetaVExVCO2() {
  if (Desenhado[7]) return;
  LinhaReta();
  Desenhado[7] = true;
}

void TGrafico::ApagaRetaVExVCO2() {
  if (!Desenhado[7]) return;
  LinhaReta();
  Desenhado[7] = false;
}

void TGrafico::RedesenhaReta() {
  if (!Desenhado[7]) return;
  Desenhado[7] = false;
  DesenhaRetaVExVCO2();
}
