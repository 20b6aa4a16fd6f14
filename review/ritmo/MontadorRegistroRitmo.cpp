/*
 * Builds one stored ECG record, or one rhythm-channel strip, from pieces of a recorded rhythm, and
 * inserts a built record into a dataset in time order. Both builders read the pieces in sequence
 * through the same TRitmoOffLine, copying samples into buffers of fixed length while the clock
 * values of the first and last piece are kept. The reader holds the data of the last piece read,
 * and heart rate, ST values, filters and averages are taken from it afterwards. The insertion
 * renumbers later rows to make room and puts the old numbers back if it fails.
 */
#include "MontadorRegistroRitmo.h"

#include <QList>
#include <algorithm>
#include <cstring>

#include "BlocosRegistro.h"
#include "Numbers.h"
#include "TClientDataSet.h"
#include "TField.h"
#include "TRitmo.h"

namespace {

// Values copied out of the reader, because the next read replaces them.
struct ValoresFaixaCorte {
  RelogioFaixa Relogio;
  int Estagio = 0;
  double Velocidade = 0, Elevacao = 0;
};

ValoresFaixaCorte ValoresDaFaixaCorte(const TRitmoOffLine& l) {
  return {{l.Minutos, l.Segundos, l.SegundosTotal, l.Fase}, l.Estagio, l.Velocidade, l.Elevacao};
}

// Copies n elements as raw bytes, in the host's byte order; the result does not refer to dados
// afterwards.
template <class T>
QByteArray BytesCorte(const T* dados, std::size_t n) {
  return QByteArray(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n * sizeof(T)));
}

// Reads the pieces in order, calling junta(leitor, trecho) after each read.
template <class F>
bool LeTrechosCorte(TRitmoOffLine& leitor, const std::vector<TrechoFaixa>& trechos, ValoresFaixaCorte& primeiro,
                    ValoresFaixaCorte& ultimo, F junta) {
  // Without pieces there is no first or last value, so this fails; callers may then use
  // trechos.back() once it has returned true.
  if (trechos.empty()) return false;
  for (std::size_t i = 0; i < trechos.size(); ++i) {
    // A failed read stops at once. The pieces before it have already been passed to junta, so
    // callers must drop their buffers.
    if (!leitor.LeRegistro(trechos[i].Registro)) return false;
    const ValoresFaixaCorte v = ValoresDaFaixaCorte(leitor);
    if (i == 0) primeiro = v;
    ultimo = v;
    junta(leitor, trechos[i]);
  }
  return true;
}

// Copies a piece of a strip channel to buffer[usados...], never past either end.
int CopiaTrechoCorte(const std::vector<int16_t>& origem, const TrechoFaixa& t, std::vector<int16_t>& destino,
                     int usados) {
  // The two offsets add up to the start in the source: 100 + 20 = 120. A negative sum starts at 0.
  const int inicio = std::max(0, t.InicioNoRegistro + t.InicioDestaque);
  const int disponivel = std::max(0, static_cast<int>(origem.size()) - inicio);
  // Takes the least of the length asked for, what the source still holds and the room left: 300
  // wanted, 250 held and 200 free copies 200. The room is never negative, since usados grows only
  // by what was copied.
  const int n = std::clamp(std::min(t.Tamanho, disponivel), 0, static_cast<int>(destino.size()) - usados);
  if (n > 0)
    std::memcpy(destino.data() + usados, origem.data() + inicio, static_cast<std::size_t>(n) * sizeof(int16_t));
  return usados + std::max(0, n);
}

}  // namespace

// Negative stages are named phases, and a negative one not listed gives an empty name. Others are
// described by their load: watts without a treadmill, else speed and slope.
QString NomeEstagioRegistro(int estagio, double velocidade, double elevacao, bool esteira, int unidadeVelocidade) {
  switch (estagio) {
    case -8: return QStringLiteral("Recuperação");
    case -7: return QStringLiteral("Pré-esforço");
    case -6: return QStringLiteral("Hiperpnéia");
    case -5: return QStringLiteral("Apnéia Exp.");
    case -4: return QStringLiteral("Apnéia Insp.");
    case -3: return QStringLiteral("Em Pé");
    case -2: return QStringLiteral("Deitado");
    default: break;
  }
  if (estagio < 0) return {};
  if (!esteira) return FormatFloat("###0", velocidade) + " W";
  // velocidade is in km/h and is converted only for display: 10 gives "10.0 km/h" or "6.2 mph".
  const QString v = unidadeVelocidade == 1 ? FormatFloat("#0.0", velocidade) + " km/h  "
                                           : FormatFloat("#0.0", velocidade * 0.62137119) + " mph  ";
  return v + FormatFloat("#0.0", elevacao) + "%";
}

bool MontaRegistroDoRitmo(TRitmoOffLine& leitor, const std::vector<TrechoFaixa>& trechos,
                          const ParametrosCorte& p, RegistroCortado& registro) {
  // At least one sample, so the buffers are never empty.
  const int s = std::max(1, p.AmostrasRegistro);
  std::array<std::vector<int16_t>, CanaisRitmo> buffers;
  // Zero filling means that pieces shorter than the record leave a flat end instead of stray
  // values.
  for (auto& b : buffers) b.assign(static_cast<std::size_t>(s), 0);
  int usados = 0;
  ValoresFaixaCorte f, l;
  const bool lido = LeTrechosCorte(leitor, trechos, f, l, [&](TRitmoOffLine& r, const TrechoFaixa& t) {
    // Each channel of a piece starts at the same usados, which moves on only after the loop;
    // updating it inside would shift the channels against each other.
    int novo = usados;
    for (int c = 0; c < CanaisRitmo; ++c)
      novo = CopiaTrechoCorte(r.AmostrasCompletas[static_cast<std::size_t>(c)], t, buffers[static_cast<std::size_t>(c)],
                              usados);
    usados = novo;
  });
  if (!lido) return false;

  const TrechoFaixa& ultimo = trechos.back();
  const TempoDestaque tempo = CalculaTempoDestaque(f.Relogio, l.Relogio, ultimo.InicioNoRegistro, ultimo.Tamanho, s,
                                                   p.AmostrasPorSegundo);
  // Stage, speed and slope come from the same piece, first or last, that the time calculation
  // chose, so that they agree with the phase and time stored.
  const ValoresFaixaCorte& escolhido = tempo.DoPrimeiro ? f : l;
  // Filled apart and copied to registro only at the end, so a failed read leaves the caller's
  // record as it was.
  RegistroCortado r;
  r.NumeroExame = p.NumeroExame;
  r.TipoRegistro = p.TipoRegistro;
  r.Fase = tempo.Fase;
  r.Estagio = escolhido.Estagio;
  r.Velocidade = escolhido.Velocidade;
  r.Elevacao = escolhido.Elevacao;
  r.SegundosTotal = tempo.SegundosTotal;
  r.Segundos = tempo.Segundos;
  r.Minutos = tempo.Minutos;
  r.FC = std::min(leitor.FC, 240);
  // The clamped number serves only as an index for the rhythm values below; the record stores the
  // reader's number unclamped.
  const auto canal = static_cast<std::size_t>(std::clamp(leitor.CanalRitmo, 0, CanaisRitmo - 1));
  r.CanalRitmo = leitor.CanalRitmo;
  r.InclST = BytesCorte(leitor.InclinacaoST.data(), CanaisRitmo);
  r.NivelST = BytesCorte(leitor.NivelST.data(), CanaisRitmo);
  r.NivelPTJ = BytesCorte(leitor.NivelPTJ.data(), CanaisRitmo);
  r.AmplR = BytesCorte(leitor.AmplitudeR.data(), CanaisRitmo);
  r.InclSTRitmo = leitor.InclinacaoST[canal];
  r.NivelSTRitmo = leitor.NivelST[canal];
  r.NivelPTJRitmo = leitor.NivelPTJ[canal];
  r.AmplRRitmo = leitor.AmplitudeR[canal];
  r.EstagioNome = NomeEstagioRegistro(r.Estagio, r.Velocidade, r.Elevacao, p.Esteira, p.UnidadeVelocidade);
  r.Nota = p.Nota;
  r.FiltroMuscular = leitor.FiltroMuscular ? 1 : 0;
  r.Filtro60Hz = leitor.Filtro60Hz ? 1 : 0;
  // One byte per channel, so just the low eight bits of a sensitivity are kept.
  for (int c = 0; c < CanaisRitmo; ++c)
    r.Sensibilidade.append(static_cast<char>(static_cast<uint8_t>(leitor.Sensibilidades[static_cast<std::size_t>(c)])));
  r.Cores = BytesCorte(p.Cores.data(), p.Cores.size());

  const BlocosRegistro blocos = BlocosDoRegistro(p.Derivacoes, p.CanalRitmoRegistro);
  const int m = std::max(0, p.AmostrasMedia);
  for (int c : blocos.Medias) {
    // Each average takes exactly m samples, zero filled or cut, so that block i starts at sample i
    // * m.
    std::vector<int16_t> media(static_cast<std::size_t>(m), 0);
    const std::vector<int16_t>& origem = leitor.Medias[static_cast<std::size_t>(c)];
    std::copy_n(origem.begin(), std::min(origem.size(), media.size()), media.begin());
    r.Medias.append(BytesCorte(media.data(), media.size()));
  }
  const auto* primeira = reinterpret_cast<const int16_t*>(r.Medias.constData());
  r.ComprimentoMedias = m;
  // The length is where the end mark first appears in the first average stored, or m without one:
  // a mark at index 320 of 500 gives 320. It is applied to all the averages.
  for (int i = 0; i < m; ++i)
    if (primeira[i] == p.FimDaMedia) {
      r.ComprimentoMedias = i;
      break;
    }
  for (int c : blocos.Amostras) r.Amostras.append(BytesCorte(buffers[static_cast<std::size_t>(c)].data(), buffers[0].size()));
  registro = r;
  return true;
}

// Joins only the rhythm channel into one strip of s samples, with r samples a second. The outputs
// are assigned after all the pieces are read, so a failure leaves them unchanged.
bool MontaAmostraRitmo(TRitmoOffLine& leitor, const std::vector<TrechoFaixa>& trechos, int s, int r,
                       std::vector<int16_t>& amostra, TempoDestaque& tempo, int& fc, int& canal,
                       int& sensibilidade, int& filtroRede, int& filtroMuscular) {
  s = std::max(1, s);
  std::vector<int16_t> buffer(static_cast<std::size_t>(s), 0);
  int usados = 0;
  ValoresFaixaCorte f, l;
  const bool lido = LeTrechosCorte(leitor, trechos, f, l, [&](TRitmoOffLine& rl, const TrechoFaixa& t) {
    // Looked up again for each piece, since the rhythm channel may differ between records; canal
    // below reports that of the last one.
    const auto c = static_cast<std::size_t>(std::clamp(rl.CanalRitmo, 0, CanaisRitmo - 1));
    usados = CopiaTrechoCorte(rl.AmostrasCompletas[c], t, buffer, usados);
  });
  if (!lido) return false;
  const TrechoFaixa& ultimo = trechos.back();
  tempo = CalculaTempoDestaque(f.Relogio, l.Relogio, ultimo.InicioNoRegistro, ultimo.Tamanho, s, r);
  fc = leitor.FC;
  canal = leitor.CanalRitmo;
  sensibilidade = leitor.Sensibilidades[static_cast<std::size_t>(std::clamp(canal, 0, CanaisRitmo - 1))];
  filtroRede = leitor.Filtro60Hz ? 1 : 0;
  filtroMuscular = leitor.FiltroMuscular ? 1 : 0;
  amostra = std::move(buffer);
  return true;
}

// Gives the record the number that fits its time and moves later rows up by one. With rows 1 to 4
// at 10, 20, 30 and 40 s, a record at 25 s turns 4 into 5 and 3 into 4, then takes 3. The rows
// must be in ascending time order, as the search stops at the first earlier one.
bool InsereRegistroEmOrdem(TClientDataSet& registros, const RegistroCortado& r,
                           const std::function<void(const std::exception&)>& erro) {
  struct Movido {
    TBookmark Marca;
    int Numero;
  };
  QList<Movido> movidos;
  try {
    registros.CheckBrowseMode();
    // The number for a record later than all the others, or for an empty dataset; the loop lowers
    // it with each row moved.
    int numero = registros.RecordCount() + 1;
    if (!registros.IsEmpty()) {
      registros.Last();
      while (true) {
        // Strictly less, so a row with the same time is moved as well and the new record comes
        // before it.
        if (registros.FieldByName("SEGUNDOSTOTAL").AsInteger() < r.SegundosTotal) break;
        const int atual = registros.FieldByName("NUMEROREGISTRO").AsInteger();
        const TBookmark marca = registros.GetBookmark();
        registros.Edit();
        // Going from the last row back, each number has just been vacated by the row after it, so
        // no two rows share one even for a moment.
        registros.FieldByName("NUMEROREGISTRO").SetAsInteger(atual + 1);
        registros.Post();
        // Noted only after Post has succeeded, so the undo below touches just the rows that really
        // changed.
        movidos.append({marca, atual});
        numero = atual;
        // Returns to the same row before stepping back, in case posting the new number moved the
        // cursor.
        registros.GotoBookmark(marca);
        registros.Prior();
        // Ends only when Prior could not leave the row just moved; arriving at the first row must
        // still let it be examined.
        if (registros.Bof() && registros.GetBookmark() == marca) break;
      }
    }
    registros.Append();
    auto campo = [&](const char* nome) -> TField& { return registros.FieldByName(QString::fromLatin1(nome)); };
    campo("NUMEROEXAME").SetAsInteger(r.NumeroExame);
    campo("NUMEROREGISTRO").SetAsInteger(numero);
    campo("TIPOREGISTRO").SetAsInteger(r.TipoRegistro);
    campo("FASE").SetAsInteger(r.Fase);
    campo("ESTAGIO").SetAsInteger(r.Estagio);
    campo("VELOCIDADEERGOMETRO").SetAsFloat(r.Velocidade);
    campo("ELEVACAOERGOMETRO").SetAsFloat(r.Elevacao);
    campo("MINUTOS").SetAsInteger(r.Minutos);
    campo("SEGUNDOS").SetAsInteger(r.Segundos);
    campo("SEGUNDOSTOTAL").SetAsInteger(r.SegundosTotal);
    const int minutos = std::max(0, r.Minutos);
    // Minutes are split into hours and kept within a day, because a time of day is encoded: 75 min
    // 30 s becomes 01:15:30. MINUTOS and SEGUNDOS keep the values unclamped.
    campo("TEMPO").SetAsDateTime(EncodeTime((minutos / 60) % 24, minutos % 60, std::clamp(r.Segundos, 0, 59), 0));
    campo("FC").SetAsInteger(r.FC);
    campo("INCLST").SetAsBytes(r.InclST);
    campo("NIVELST").SetAsBytes(r.NivelST);
    campo("NIVELPTJ").SetAsBytes(r.NivelPTJ);
    campo("AMPLR").SetAsBytes(r.AmplR);
    campo("INCLSTRITMO").SetAsFloat(r.InclSTRitmo);
    campo("NIVELSTRITMO").SetAsFloat(r.NivelSTRitmo);
    campo("NIVELPTJRITMO").SetAsFloat(r.NivelPTJRitmo);
    campo("AMPLRRITMO").SetAsFloat(r.AmplRRitmo);
    campo("ESTAGIONOME").SetAsString(r.EstagioNome);
    campo("NOTA").SetAsString(r.Nota.left(60));
    campo("FILTROMUSCULAR").SetAsInteger(r.FiltroMuscular);
    campo("FILTRO60HZ").SetAsInteger(r.Filtro60Hz);
    campo("SENSIBILIDADE").SetAsBytes(r.Sensibilidade);
    campo("CORES").SetAsBytes(r.Cores);
    campo("VELOCIDADE").SetAsInteger(25);
    campo("CANALRITMO").SetAsInteger(r.CanalRitmo);
    campo("MEDIAS").SetAsBytes(r.Medias);
    campo("COMPRIMENTOMEDIAS").SetAsInteger(r.ComprimentoMedias);
    campo("AMOSTRAS").SetAsBytes(r.Amostras);
    campo("IMPRIME").SetAsInteger(1);
    registros.Post();
    return true;
  } catch (const std::exception& e) {
    // Drops the half-filled row or open edit first, as the renumbering below needs to move the
    // cursor.
    if (registros.State() != TDataSetState::dsBrowse && registros.Active()) registros.Cancel();
    // Back to the old numbers, the lowest moved first so no two rows meet.
    for (auto it = movidos.crbegin(); it != movidos.crend(); ++it) {
      try {
        registros.GotoBookmark(it->Marca);
        registros.Edit();
        registros.FieldByName("NUMEROREGISTRO").SetAsInteger(it->Numero);
        registros.Post();
      } catch (const std::exception&) {
        // One row that cannot be restored does not stop the others; its edit is dropped and the
        // loop goes on.
        if (registros.State() != TDataSetState::dsBrowse) registros.Cancel();
      }
    }
    // Called after the undo and with the first exception, not with one raised while restoring.
    if (erro) erro(e);
    return false;
  }
}
