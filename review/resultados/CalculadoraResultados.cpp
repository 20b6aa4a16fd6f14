/*
 * Turns the measured columns of one exam row into derived indices, fitness classes and percentage
 * texts, and writes all but the texts back to that row. The free functions work only on their
 * arguments, while the class reads columns through Valor and Inteiro, computes in locals and then
 * assigns. When asked to save, it brackets the assignments with EntraEmEdicao and Grava, whose
 * dataset calls run inside ComErro, so a standard exception becomes a false return. Without
 * saving, neither Edit nor Post is called and the edit state is the caller's concern. The marker
 * copies move whole value sets between columns of the same row.
 */
#include "CalculadoraResultados.h"

#include "Numbers.h"
#include "TClientDataSet.h"

namespace {

// Fitness thresholds (ml/kg.min), by row of age; the rows start at 19 and under
// (Cooper) and at 20 to 29 (AHA).
constexpr float LimitesCooperFem[6][5] = {{25.1f, 31.0f, 35.0f, 39.0f, 42.0f}, {23.7f, 29.0f, 33.0f, 37.0f, 41.0f},
                                          {22.9f, 27.0f, 31.4f, 35.7f, 40.1f}, {21.1f, 24.5f, 29.0f, 32.9f, 37.0f},
                                          {20.3f, 22.8f, 27.0f, 31.5f, 35.8f}, {17.6f, 20.2f, 24.5f, 30.3f, 31.5f}};
constexpr float LimitesCooperMasc[6][5] = {{35.1f, 38.4f, 45.2f, 51.0f, 56.0f}, {33.1f, 36.5f, 42.5f, 46.5f, 52.5f},
                                           {31.6f, 35.5f, 41.0f, 45.0f, 49.5f}, {30.3f, 33.6f, 39.0f, 43.8f, 48.1f},
                                           {26.2f, 31.0f, 35.8f, 41.0f, 45.4f}, {20.6f, 26.1f, 32.3f, 36.5f, 44.3f}};
// There is no row for ages under 20 here, so the row index is one less than in the Cooper tables.
constexpr float LimitesAHAFem[5][4] = {
    {24.0f, 31.0f, 38.0f, 49.0f}, {20.0f, 28.0f, 34.0f, 45.0f}, {17.0f, 24.0f, 31.0f, 42.0f},
    {15.0f, 21.0f, 28.0f, 38.0f}, {13.0f, 18.0f, 24.0f, 35.0f}};
constexpr float LimitesAHAMasc[5][4] = {
    {25.0f, 34.0f, 43.0f, 53.0f}, {23.0f, 31.0f, 39.0f, 49.0f}, {20.0f, 27.0f, 36.0f, 45.0f},
    {18.0f, 25.0f, 34.0f, 43.0f}, {16.0f, 23.0f, 31.0f, 41.0f}};

// The index is the number of thresholds reached: five Cooper thresholds can lead to "Superior",
// while the four AHA ones stop at "Excelente".
const char* const TextosAptidao[6] = {"Muito fraca", "Fraca", "Regular", "Boa", "Excelente", "Superior"};

// The nine columns of a marker and of the maximum and threshold sets.
enum class TipoColunaMarcador { Tempo, Texto, Real, Inteiro };
// Ties together the three columns that hold the same quantity, so one loop can copy in either
// direction; the type selects the accessor pair used for the copy.
struct ColunaMarcador {
  const char* marcador;  // followed by the marker number
  const char* maximo;
  const char* limiar;
  TipoColunaMarcador tipo;
};
constexpr ColunaMarcador ColunasMarcador[9] = {
    {"TEMPOMARCADOR", "TEMPOMAXAVAL", "TEMPOLAAVAL", TipoColunaMarcador::Tempo},
    {"ESTAGIOMARCADOR", "ESTAGIOMAXAVAL", "ESTAGIOLAAVAL", TipoColunaMarcador::Texto},
    {"VO2RELMARCADOR", "VO2RELMAXAVAL", "VO2RELLAAVAL", TipoColunaMarcador::Real},
    {"VO2ABSMARCADOR", "VO2ABSMAXAVAL", "VO2ABSLAAVAL", TipoColunaMarcador::Real},
    {"FCMARCADOR", "FCMAXAVAL", "FCLAAVAL", TipoColunaMarcador::Inteiro},
    {"POTENCIAMARCADOR", "POTMAXAVAL", "POTLAAVAL", TipoColunaMarcador::Real},
    {"POTENCIARELMARCADOR", "POTRELMAXAVAL", "POTRELLAAVAL", TipoColunaMarcador::Real},
    {"DPMARCADOR", "DPMAXAVAL", "DPLAAVAL", TipoColunaMarcador::Inteiro},
    {"VEMARCADOR", "VEMAXAVAL", "VELAAVAL", TipoColunaMarcador::Real},
};

// An empty value (not measured) is copied as empty.
void CopiaColunaMarcador(TClientDataSet& ds, const QString& origem, const QString& destino, TipoColunaMarcador tipo) {
  const TField& de = ds.FieldByName(origem);
  TField& para = ds.FieldByName(destino);
  if (de.IsNull()) {
    para.Clear();
    return;
  }
  switch (tipo) {
    case TipoColunaMarcador::Tempo:
      para.SetAsDateTime(de.AsDateTime());
      break;
    case TipoColunaMarcador::Texto:
      para.SetAsString(de.AsString());
      break;
    case TipoColunaMarcador::Inteiro:
      para.SetAsInteger(de.AsInteger());
      break;
    case TipoColunaMarcador::Real:
      para.SetAsFloat(de.AsFloat());
      break;
  }
}

// Copies between marker indice+1 and one value set; paraMarcador picks the direction.
void CopiaConjuntoMarcador(TClientDataSet& ds, int indice, bool maximo, bool paraMarcador) {
  // An index outside 0 to 2 means no marker holds this set, and nothing is copied or cleared.
  // Index 2 addresses the columns ending in 3, such as FCMARCADOR3.
  if (indice < 0 || indice > 2) return;
  for (const ColunaMarcador& c : ColunasMarcador) {
    const QString marcador = QString::fromLatin1(c.marcador) + QString::number(indice + 1);
    const QString conjunto = QString::fromLatin1(maximo ? c.maximo : c.limiar);
    if (paraMarcador)
      CopiaColunaMarcador(ds, conjunto, marcador, c.tipo);
    else
      CopiaColunaMarcador(ds, marcador, conjunto, c.tipo);
  }
}

// A percentage of a value not measured (0 or less), or of a divisor not known, is empty.
QString PercentualPainel(float valor, float divisor) {
  // Testing the divisor first also avoids a division by zero; 150 of 200 gives 75, shown with one
  // decimal.
  return valor > 0 && divisor > 0 ? FormatFloat("0.0", valor / divisor * 100.0f) : QString();
}

// Assigns a value, or leaves the column empty when it cannot be computed.
void AtribuiOuLimpa(TField& campo, bool calculado, double valor) {
  // Callers pass 0 for an index they could not compute, so this flag is what keeps that 0 from
  // being stored as a result.
  if (calculado)
    campo.SetAsFloat(valor);
  else
    campo.Clear();
}

}  // namespace

QString ClasseFuncional(float vo2) {
  if (vo2 <= 0.0f) return {};
  // Bounds are inclusive and tested from the highest down, so 16.0 is "II" and 15.9 is "III".
  if (vo2 >= 22.0f) return "I";
  if (vo2 >= 16.0f) return "II";
  if (vo2 >= 10.0f) return "III";
  return "IV";
}

QString AptidaoCardiorespiratoria(const QString& tabela, int idade, bool masculino, float vo2) {
  if (vo2 <= 0.0f) return {};
  const QString fora = QStringLiteral("Fora da faixa etária");
  // Counts the age limits already passed: age 45 passes 19, 29 and 39 and gives 3, and any age
  // from 60 gives 5.
  int linha = 0;
  for (int limite : {19, 29, 39, 49, 59})
    if (idade > limite) ++linha;
  const float* limites = nullptr;
  int quantos = 0;
  if (tabela == "Cooper") {
    // Only a lower age limit applies here, because the last row serves every age from 60 on.
    if (idade < 13) return fora;
    limites = masculino ? LimitesCooperMasc[linha] : LimitesCooperFem[linha];
    quantos = 5;
  } else {
    // This check must come before the indexing: at 19 or under linha is 0, and linha - 1 would
    // fall before the table. Ages 60 to 69 give 5 and use the last row, 4.
    if (idade < 20 || idade > 69) return fora;
    limites = masculino ? LimitesAHAMasc[linha - 1] : LimitesAHAFem[linha - 1];
    quantos = 4;
  }
  // Relies on thresholds rising along the row. A man of 45 with 40 in the Cooper table passes
  // 30.3, 33.6 and 39.0 but not 43.8, so the count is 3, "Boa".
  int alcancados = 0;
  while (alcancados < quantos && vo2 >= limites[alcancados]) ++alcancados;
  return QString::fromUtf8(TextosAptidao[alcancados]);
}

std::array<QString, 3> NomesMarcadores(const std::array<QString, 3>& nomes, int marcadorMaximo, int marcadorLA) {
  std::array<QString, 3> legendas = nomes;
  // One marker can be both, and then carries both suffixes with the maximum's first; an index
  // outside 0 to 2 marks no box.
  if (marcadorMaximo >= 0 && marcadorMaximo <= 2) legendas[marcadorMaximo] += QStringLiteral(" (Máximo)");
  if (marcadorLA >= 0 && marcadorLA <= 2) legendas[marcadorLA] += QStringLiteral(" (L.A.)");
  return legendas;
}

QString UnidadeTempoMarcador(const QString& tempoMostrado) {
  // Two colons, as in "1:02:03", mean hours are shown; "02:03" has only one.
  return tempoMostrado.count(':') > 1 ? QStringLiteral("h:mm:ss") : QStringLiteral("mm:ss");
}

// Both datasets are held by reference and must outlive this object. The error handler may be
// empty, in which case failures show only in the return values.
TCalculadoraResultados::TCalculadoraResultados(TClientDataSet& ergometrias, const TClientDataSet& pacientes,
                                               ErroBD erroBD)
    : ergometrias_(ergometrias), pacientes_(pacientes), erroBD_(std::move(erroBD)) {}

float TCalculadoraResultados::Valor(const char* campo) const {
  return static_cast<float>(ergometrias_.FieldByName(campo).AsFloat());
}

int TCalculadoraResultados::Inteiro(const char* campo) const { return ergometrias_.FieldByName(campo).AsInteger(); }

// Only exceptions derived from std::exception are turned into false; others, and any thrown by the
// handler itself, pass through to the caller.
bool TCalculadoraResultados::ComErro(int linha, const std::function<void()>& passo) {
  try {
    passo();
    return true;
  } catch (const std::exception& erro) {
    if (erroBD_) erroBD_(erro, ergometrias_, linha);
    return false;
  }
}

// True means the caller may go on, not that an edit was opened: nothing is done when not saving or
// when the row is already being edited.
bool TCalculadoraResultados::EntraEmEdicao(bool gravar, bool emEdicao, int linha) {
  if (!gravar || emEdicao) return true;
  return ComErro(linha, [this] { ergometrias_.Edit(); });
}

// A row that was being edited on entry is reopened after the post, so the caller finds it editable
// again. For that, emEdicao must be sampled before EntraEmEdicao changes the state.
bool TCalculadoraResultados::Grava(bool emEdicao, int linhaPost, int linhaEdicao) {
  if (!ComErro(linhaPost, [this] { ergometrias_.Post(); })) return false;
  if (!emEdicao) return true;
  return ComErro(linhaEdicao, [this] { ergometrias_.Edit(); });
}

// Reads every input before the first write, since the classification below may post the row. A
// failure there returns before any index is assigned; a failure later leaves the classes already
// written.
bool TCalculadoraResultados::CalculaIndicesDerivados(bool gravar) {
  const float vo2Max = Valor("VO2RELMAXAVAL");
  const float vo2La = Valor("VO2RELLAAVAL");
  const float vo2Prev = Valor("VO2MAXRELPREV");
  const float vo2Abs = Valor("VO2ABSMAXAVAL");
  const float vo2Minimo = Valor("VO2MINIMO");
  const float ve = Valor("VEMAXAVAL");
  const float mvv = Valor("MVV");
  const float potencia = Valor("POTMAXAVAL");
  const int fcMax = Inteiro("FCMAXAVAL");
  const int fcPrev = Inteiro("FCMAXPREV");
  const int fcPre = Inteiro("FCPREESF");
  const int psMax = Inteiro("PSMAX");
  const int psPre = Inteiro("PSPREESF");
  const int pdMax = Inteiro("PDMAX");
  const int pdPre = Inteiro("PDPREESF");
  const int grupoAlterado = Inteiro("GRUPOALTERADO");

  // Values not measured (0 or less, e.g. an exam without a gas analyzer) leave what depends on them empty.
  const float mets = static_cast<float>(static_cast<double>(vo2Max) * (1.0 / 3.5));
  // Each pressure variation needs its own maximal and pre-exercise pressures (0: not taken).
  const bool comVariacaoPAS = mets > 0 && psMax > 0 && psPre > 0;
  const bool comVariacaoPAD = mets > 0 && pdMax > 0 && pdPre > 0;
  const bool comCT = vo2Max > 0 && vo2Prev > 0;
  const bool comRLA = vo2La > 0 && vo2Prev > 0;
  const bool comRR = ve > 0 && mvv > 0;
  const bool comReserva = fcMax > 0 && fcPre > 0;
  const bool comRFC = fcMax > 0 && fcPrev > 0;
  const bool comRelacao = vo2Abs > 0 && vo2Minimo > 0 && potencia > 0;
  // A VO2 of 35 gives 10 METs, so a rise from 120 to 180 is stored as 6 per MET; a fall gives a
  // negative value, which is kept.
  const float variacaoPAS = comVariacaoPAS ? static_cast<float>(psMax - psPre) / mets : 0.0f;
  const float variacaoPAD = comVariacaoPAD ? static_cast<float>(pdMax - pdPre) / mets : 0.0f;
  const float ct = comCT ? vo2Max / vo2Prev * 100.0f : 0.0f;
  const float rla = comRLA ? vo2La / vo2Prev * 100.0f : 0.0f;
  // The share left unused: 90 of 120 leaves 25, and a value above the divisor gives a negative
  // result.
  const float rr = comRR ? (1.0f - ve / mvv) * 100.0f : 0.0f;
  // The casts prevent integer division: 150 of 200 would become 0 and yield 100 instead of 25.
  const float rfc = comRFC ? (1.0f - static_cast<float>(fcMax) / static_cast<float>(fcPrev)) * 100.0f : 0.0f;
  // For example, 2.5 less 0.25, times 1000, over a power of 150 gives 15.
  const float relacao = comRelacao ? (vo2Abs - vo2Minimo) * 1000.0f / potencia : 0.0f;

  // A nonzero GRUPOALTERADO keeps the classes already in the row. The call comes before the state
  // is read because it can itself edit, post and reopen the row.
  if (grupoAlterado == 0 && !ClassificaCapacidadeFuncional(gravar)) return false;

  const TDataSetState estado = ergometrias_.State();
  const bool emEdicao = estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
  if (!EntraEmEdicao(gravar, emEdicao, 188)) return false;
  TField& reservaCrono = ergometrias_.FieldByName("RESERVACRONO");
  if (comReserva)
    reservaCrono.SetAsInteger(fcMax - fcPre);
  else
    reservaCrono.Clear();
  AtribuiOuLimpa(ergometrias_.FieldByName("VARIACAOPAS"), comVariacaoPAS, variacaoPAS);
  AtribuiOuLimpa(ergometrias_.FieldByName("VARIACAOPAD"), comVariacaoPAD, variacaoPAD);
  AtribuiOuLimpa(ergometrias_.FieldByName("CT"), comCT, ct);
  AtribuiOuLimpa(ergometrias_.FieldByName("RLA"), comRLA, rla);
  AtribuiOuLimpa(ergometrias_.FieldByName("RR"), comRR, rr);
  AtribuiOuLimpa(ergometrias_.FieldByName("RFC"), comRFC, rfc);
  AtribuiOuLimpa(ergometrias_.FieldByName("RELACAOVO2POTENCIA"), comRelacao, relacao);
  return !gravar || Grava(emEdicao, 211, 223);
}

bool TCalculadoraResultados::ClassificaCapacidadeFuncional(bool gravar) {
  const int idade = Inteiro("IDADE");
  const float vo2 = Valor("VO2RELMAXAVAL");
  const QString tabela = ergometrias_.FieldByName("TABELA").AsString();
  // The men's table needs an open patients dataset whose current row has exactly "Masculino";
  // anything else selects the women's table.
  const TField* sexo = pacientes_.Active() ? pacientes_.FindField("SEXO") : nullptr;
  const bool masculino = sexo && sexo->AsString() == "Masculino";
  const QString aptidao = AptidaoCardiorespiratoria(tabela, idade, masculino, vo2);
  const QString grupo = ClasseFuncional(vo2);

  const TDataSetState estado = ergometrias_.State();
  const bool emEdicao = estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
  if (!EntraEmEdicao(gravar, emEdicao, 869)) return false;
  // An unmeasured VO2 yields empty texts, which replace any earlier classes.
  ergometrias_.FieldByName("APTIDAOCARDIORESPIRATORIA").SetAsString(aptidao);
  ergometrias_.FieldByName("GRUPOFUNCIONAL").SetAsString(grupo);
  return !gravar || Grava(emEdicao, 887, 899);
}

// The two sets have separate destination columns, so a single marker can safely feed both.
void TCalculadoraResultados::CopiaMarcadoresParaAvaliacao(int marcadorMaximo, int marcadorLA) {
  CopiaConjuntoMarcador(ergometrias_, marcadorMaximo, true, false);
  CopiaConjuntoMarcador(ergometrias_, marcadorLA, false, false);
}

void TCalculadoraResultados::CopiaAvaliacaoParaMarcadores(int marcadorMaximo, int marcadorLA) {
  CopiaConjuntoMarcador(ergometrias_, marcadorMaximo, true, true);
  // With the same marker, a second copy would overwrite the maximum's values just written with the
  // threshold's.
  if (marcadorLA != marcadorMaximo) CopiaConjuntoMarcador(ergometrias_, marcadorLA, false, true);
}

std::array<QString, 12> TCalculadoraResultados::Percentuais() const {
  const float vo2Max = Valor("VO2RELMAXAVAL");
  const float vo2Prev = Valor("VO2MAXRELPREV");
  const float peso = Valor("PESO");
  const float fcMax = static_cast<float>(Inteiro("FCMAXAVAL"));
  const float fcPrev = static_cast<float>(Inteiro("FCMAXPREV"));
  const float vo2Abs = Valor("VO2ABSMAXAVAL");
  // VO2 per heartbeat: 35 times a weight of 70 over a rate of 175 gives 14. A missing rate gives
  // 0, which becomes an empty text.
  const float pulsoAvaliado = fcMax > 0 ? vo2Max * peso / fcMax : 0.0f;
  const float pulsoPrevisto = fcPrev > 0 ? vo2Prev * peso / fcPrev : 0.0f;
  const auto pulso = [](float valor) { return valor > 0 ? FormatFloat("0.0", valor) : QString(); };
  std::array<QString, 12> textos;
  textos[0] = pulso(pulsoAvaliado);
  textos[1] = pulso(pulsoPrevisto);
  textos[2] = PercentualPainel(pulsoAvaliado, pulsoPrevisto);
  textos[3] = PercentualPainel(vo2Max, vo2Prev);
  textos[4] = PercentualPainel(fcMax, fcPrev);
  textos[5] = PercentualPainel(Valor("VEMAXAVAL"), Valor("MVV"));
  for (int n = 1; n <= 3; ++n) {
    const QString sufixo = QString::number(n);
    const float fc = static_cast<float>(ergometrias_.FieldByName("FCMARCADOR" + sufixo).AsInteger());
    const float vo2 = static_cast<float>(ergometrias_.FieldByName("VO2ABSMARCADOR" + sufixo).AsFloat());
    textos[5 + n] = PercentualPainel(fc, fcMax);
    textos[8 + n] = PercentualPainel(vo2, vo2Abs);
  }
  return textos;
}
