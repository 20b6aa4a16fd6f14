/*
 * Prints one ECG record as a layout table describes it. LeRegistroImpressao and OpcoesDoRegistro
 * first collect the row and the settings into plain structs, from which ImprimeRegistro fills the
 * labels, prints the panels and draws grid and traces. The page is reached through
 * ComposicaoRegistro alone. The order matters: labels are set before their panel is printed, and
 * frames are asked for after it, since the page gives the rectangles of the block printed last.
 * Values used as indexes are clamped once, into the state struct that the helpers share.
 */
#include "ImpressaoRegistro.h"

#include <limits>

#include "BlocosRegistro.h"
#include "TClientDataSet.h"
#include "TField.h"
#include "frmDialogoConfigGerais.h"

// Reads the dataset's current row without moving it, so the caller must already stand on the
// record to print.
RegistroImpressao LeRegistroImpressao(TClientDataSet& registros, int numeroDerivacoes) {
  RegistroImpressao r;
  auto campo = [&](const char* nome) -> TField& { return registros.FieldByName(nome); };
  r.NumeroDerivacoes = numeroDerivacoes;
  r.TipoRegistro = campo("TIPOREGISTRO").AsInteger();
  r.Velocidade = campo("VELOCIDADE").AsInteger();
  r.CanalRitmo = campo("CANALRITMO").AsInteger();
  r.Fase = campo("FASE").AsInteger();
  r.Estagio = campo("ESTAGIO").AsInteger();
  r.FC = campo("FC").AsInteger();
  // Kept as a variant, because PreencheDadosRegistro compares it with the time of the
  // blood-pressure rows.
  r.Tempo = campo("TEMPO").Value();
  r.Filtro60Hz = campo("FILTRO60HZ").AsInteger() != 0;
  r.FiltroMuscular = campo("FILTROMUSCULAR").AsInteger() != 0;
  r.ComprimentoMedias = campo("COMPRIMENTOMEDIAS").AsInteger();
  r.Sensibilidade = campo("SENSIBILIDADE").AsBytes();
  r.Cores = campo("CORES").AsBytes();
  r.Amostras = campo("AMOSTRAS").AsBytes();
  r.Medias = campo("MEDIAS").AsBytes();
  for (int k = 0; k < 4; ++k) {
    // Dereferenced without a test, since codes 0 to 3 all have columns; raising the loop's limit
    // needs a new row in Medida first.
    const auto colunas = *Medida(k);
    r.Medidas[static_cast<std::size_t>(k)] = campo(colunas.Blob).AsBytes();
    const TField& ritmo = campo(colunas.Ritmo);
    // A NULL must not turn into a number here: NaN is what later keeps the printed value empty.
    r.MedidasRitmo[static_cast<std::size_t>(k)] =
        ritmo.IsNull() ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(ritmo.AsFloat());
  }
  return r;
}

// The values are taken over as they are; ImprimeRegistro clamps the short layout's channels and
// ImpressaoRegistroMedida checks the measurement codes.
OpcoesRegistro OpcoesDoRegistro(const TpFrmDialogoConfigGerais& config) {
  OpcoesRegistro o;
  o.Colorido = config.RegistroColorido;
  o.ComGrade = config.RegistroComGrade;
  o.ImprimePressao = config.ImprimePressaoNoECG;
  o.EspessuraTracado = config.EspessuraTracado;
  o.Medida0 = config.Medida[0];
  o.Medida1 = config.Medida[1];
  o.UnidadeAmplitude = config.UnidadeAmplitude;
  for (std::size_t k = 0; k < 3; ++k) o.CanaisCurto[k] = config.RegistroCurtoCanal[k];
  return o;
}

// A rate of 0 or less prints as an empty text.
QString TextoFCRegistro(int fc) { return fc > 0 ? QString::number(fc) : QString(); }

// The portrait and landscape blocks have labels of the same names, told apart by the suffix; s
// must match the block that ImprimeRegistro prints afterwards.
void PreencheDadosRegistro(ComposicaoRegistro& c, const RegistroImpressao& r, const OpcoesRegistro& o,
                           bool paisagem) {
  const QString s = paisagem ? "Paisagem" : "";
  c.DefineTexto("pLabelVelocidade" + s, TextoVelocidadeDoRegistro(r.Velocidade));
  c.DefineTexto("pLabelFiltros" + s, TextoFiltrosRegistro(r.Filtro60Hz, r.FiltroMuscular));
  c.DefineTexto("pLabelFcPasPad" + s, TextoFCRegistro(r.FC));
  // Both start empty and are written below in every case, so a record without a matching row
  // clears the pressure left by the one before.
  QString pressao, unidade;
  if (o.ImprimePressao)
    for (const LinhaPressao& p : c.LinhasPressao())
      if (p.Fase == r.Fase && p.Estagio == r.Estagio && p.Tempo == r.Tempo) {
        // A side not measured is left empty, never 0.
        const auto lado = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
        // The first row with the same phase, stage and time is used. With PAS 120 and PAD null the
        // text is "120/".
        pressao = lado(p.PAS) + "/" + lado(p.PAD);
        unidade = "mmHg";
        break;
      }
  c.DefineTexto("pLabelPASPAD" + s, pressao);
  c.DefineTexto("pLabelUnidadePASPAD" + s, unidade);
}

namespace {

// Every record trace is drawn at 10 mm/mV, whatever the stored sensitivity.
constexpr int GanhoRegistro = 10;

// The record's values as one layout call uses them.
struct ImpressaoRegistroEstado {
  // Filled once per ImprimeRegistro call; the rhythm and short channels are already in range here
  // and can index the 13-entry arrays directly.
  std::array<int, CanaisImpressao> Sens{};
  std::array<std::uint32_t, CanaisImpressao> Cores{};
  int CanalRitmo = 0, Ritmo = 0, Comprimento = 0;
  std::array<int, 3> Curto{};
  ArrayMedida A, B;
  bool SemAmostras = false;

  // The gain in mm/mV a trace of the channel is drawn at, and its label states:
  // the enlarged beat at twice the stored sensitivity.
  int Ganho(int canal, bool ampliado) const {
    // A stored sensitivity of 10 gives 20 mm/mV for the enlarged beat and 10 for the others. Label
    // and trace both take the gain from here, so the printed figure matches the drawing.
    return ampliado ? 2 * Sens[static_cast<std::size_t>(canal)] : GanhoRegistro;
  }

  // The tables name a channel directly or by a marker that depends on the record, and other
  // numbers pass unchanged. With 13 leads and a stored rhythm channel of 4, CanalDoRitmo gives 12
  // and CanalRitmoGravado gives 4.
  int Canal(int canal) const {
    switch (canal) {
      case CanalDoRitmo:
        return Ritmo;
      case CanalRitmoGravado:
        return CanalRitmo;
      case CanalCurto0:
        return Curto[0];
      case CanalCurto1:
        return Curto[1];
      case CanalCurto2:
        return Curto[2];
      default:
        return canal;
    }
  }
};

QString ImpressaoRegistroTexto(const RotuloLayout& l, const ImpressaoRegistroEstado& e,
                               const OpcoesRegistro& o, const std::array<QString, CanaisImpressao>& nomes) {
  const int canal = e.Canal(l.Canal);
  // Used as an index into names, gains and values without a test, so a label in the tables must
  // resolve to 0 to 12, even one whose text needs no channel.
  const auto c = static_cast<std::size_t>(canal);
  const bool valor = l.Texto == TextoRotulo::ValorA || l.Texto == TextoRotulo::ValorB ||
                     l.Texto == TextoRotulo::ValorAUnidade || l.Texto == TextoRotulo::ValorBUnidade;
  // Without samples the measured values disappear together with their units, while lead names and
  // gains are still printed.
  if (valor && e.SemAmostras) return {};
  switch (l.Texto) {
    case TextoRotulo::Derivacao:
      return RotuloDerivacao(nomes[c], e.Ganho(canal, false));
    case TextoRotulo::DerivacaoDupla:
      return RotuloDerivacao(nomes[c], e.Ganho(canal, false), "  ");
    case TextoRotulo::DerivacaoAmpliada:
      return RotuloDerivacao(nomes[c], e.Ganho(canal, true));
    case TextoRotulo::Nome:
      return nomes[c];
    case TextoRotulo::ValorA:
      return FormataMedida(e.A.Valores[c]);
    case TextoRotulo::ValorB:
      return FormataMedida(e.B.Valores[c]);
    case TextoRotulo::ValorAUnidade:
      return FormataMedida(e.A.Valores[c]) + UnidadeTresDerivacoes(o.Medida0, o.UnidadeAmplitude);
    case TextoRotulo::ValorBUnidade:
      return FormataMedida(e.B.Valores[c]) + UnidadeTresDerivacoes(o.Medida1, o.UnidadeAmplitude);
    case TextoRotulo::Sensibilidade:
      return QString::number(e.Ganho(canal, false)) + "mm/mV";
  }
  return {};
}

ArrayMedida ImpressaoRegistroMedida(int codigo, const RegistroImpressao& r, int unidadeAmplitude) {
  // The test must come before the code is used as an index: Medidas and MedidasRitmo are filled
  // for codes 0 to 3.
  if (!Medida(codigo)) return {};
  const auto k = static_cast<std::size_t>(codigo);
  return MontaMedida(codigo, r.Medidas[k], r.MedidasRitmo[k], r.NumeroDerivacoes, unidadeAmplitude);
}

void ImpressaoRegistroTitulo(ComposicaoRegistro& c, const QString& titulo, const std::vector<QString>& copias,
                             const ArrayMedida& a) {
  if (titulo.isEmpty()) return;
  // The copies read the text back from the title label, so the title has to be set first; when the
  // array has none, they repeat what the label already shows.
  if (a.Titulo) c.DefineTexto(titulo, *a.Titulo);
  for (const QString& copia : copias) c.DefineTexto(copia, c.Texto(titulo));
}

// The frame of a trace: a third of it for the short layout's beat columns, the
// right edge of another element when the table says so.
QRect ImpressaoRegistroQuadro(const TracadoLayout& t, ComposicaoRegistro& c) {
  QRect q = c.Retangulo(t.Quadro);
  if (!t.DireitaDe.isEmpty()) {
    const QRect d = c.Retangulo(t.DireitaDe);
    // Measured from the frame's own left edge: a frame at 100 and another element from 300 to 350
    // give a width of 250.
    q.setWidth(d.x() + d.width() - q.x());
  }
  // A negative column keeps the whole frame. A frame from 0 to 100 is split into 0 to 33, 33 to 66
  // and 66 to 100: neighbours share an edge and the last one takes the rounding rest.
  if (t.Coluna >= 0) {
    const int x0 = q.x(), x1 = q.x() + q.width(), w = x1 - x0;
    int esquerda = x0, direita = x0 + w / 3;
    if (t.Coluna == 1) {
      esquerda = x0 + w / 3;
      direita = esquerda + (x1 - esquerda) / 2;
    } else if (t.Coluna == 2) {
      esquerda = x0 + 2 * w / 3;
      direita = x1;
    }
    // QRect::setX moves the left edge and leaves the right one, which changes the width, so the
    // width must be set afterwards.
    q.setX(esquerda);
    q.setWidth(direita - esquerda);
  }
  return q;
}

// Draws either the rhythm traces or the averaged beats of a layout, as media says. The buffer must
// hold blocos blocks of tamanho samples, as LeBlocos returns it.
void ImpressaoRegistroTracados(const DefinicaoLayout& d, bool media, const std::vector<std::int16_t>& buffer,
                               int tamanho, int blocos, const RegistroImpressao& r,
                               const ImpressaoRegistroEstado& e, ComposicaoRegistro& c) {
  const EscalaTracado escala = c.Escala();
  for (const TracadoLayout& t : d.Tracados) {
    if (t.Media != media) continue;
    const int bloco = e.Canal(t.Bloco);
    // An enlarged trace is drawn at a fixed speed of 50, whatever the record's own speed.
    const float velocidade = t.Ampliado ? 50.0f : static_cast<float>(VelocidadeDoRegistro(r.Velocidade));
    // This test protects both the sensitivity lookup and the pointer into the buffer below; a
    // trace outside the layout's blocks is left out.
    if (bloco < 0 || bloco >= blocos) continue;
    const int ganho = e.Ganho(bloco, t.Ampliado);
    // A beat may be shorter than its block: n limits what is drawn, while the step from block to
    // block stays tamanho.
    const int n = media ? e.Comprimento : tamanho;
    const std::int16_t* amostras =
        buffer.data() + static_cast<std::size_t>(bloco) * static_cast<std::size_t>(tamanho);
    const QRect q = ImpressaoRegistroQuadro(t, c);
    const int h = q.height();
    int base = 0;
    switch (t.Base) {
      case RegraBase::Sextos:
        // The middle of one of six equal strips: with h = 600, position 0 gives 50 and position 2
        // gives 250.
        base = ((2 * t.Posicao + 1) * h) / 12;
        break;
      case RegraBase::Oitavos:
        // The middle of one of four equal strips: with h = 800, position 0 gives 100 and position
        // 1 gives 300.
        base = ((2 * t.Posicao + 1) * h) / 8;
        break;
      case RegraBase::Metade:
        base = h / 2;
        break;
      case RegraBase::Calculada:
        // Takes the same samples, count and gain as the drawing call below; if they differed, the
        // trace could leave its frame.
        base = CalculaLinhaDeBase(amostras, n, ganho, q.x(), q.y(), q.x() + q.width(), q.y() + h, escala);
        break;
    }
    // A table colour of 0 or more is an index of its own; a negative one means the colour of the
    // trace's channel.
    const auto cor = e.Cores[static_cast<std::size_t>(t.Cor >= 0 ? t.Cor : bloco)];
    c.DesenhaTracado(q, base, amostras, n, cor, velocidade, ganho);
    c.ProcessaEventos();
  }
}

}  // namespace

// Returns false as soon as a progress call asks to stop; what has been printed by then stays on
// the page. s and m are the samples per block of the rhythm and beat BLOBs.
bool ImprimeRegistro(LayoutRegistro layout, const RegistroImpressao& r, const OpcoesRegistro& o, int s, int m,
                     ComposicaoRegistro& c) {
  const DefinicaoLayout& d = DefinicaoDoLayout(layout);
  const int blocos = d.Derivacoes;
  if (c.AtualizaProgresso(10)) return false;

  ImpressaoRegistroEstado e;
  e.Sens = LeSensibilidades(r.Sensibilidade);
  e.SemAmostras = r.Amostras.isEmpty();
  // Without the colour option the entries keep their initial 0, so the traces share one colour.
  if (o.Colorido) e.Cores = LeCores(r.Cores);
  e.CanalRitmo = CanalRitmoValido(r.CanalRitmo, r.NumeroDerivacoes);
  e.Ritmo = DerivacaoDoRitmo(r.NumeroDerivacoes, r.CanalRitmo);
  // Limited to m, so that a wrong stored length cannot make a beat run on into the next channel's
  // block.
  e.Comprimento = ComprimentoMediasValido(r.ComprimentoMedias, m);
  for (std::size_t k = 0; k < 3; ++k) e.Curto[k] = CanalCurtoValido(o.CanaisCurto[k]);
  c.ProcessaEventos();

  const bool paisagem = d.Dados == LinhaDados::Paisagem;
  const QString sufixo = paisagem ? "Paisagem" : "";
  // The resting header has labels of its own and shows neither phase nor blood pressure.
  if (d.Dados == LinhaDados::Repouso) {
    c.DefineTexto("pLabelUnidadesRepouso", "mm/mV");
    c.DefineVisivel("pLabelLabelUnidadesRepouso", true);
    c.DefineTexto("pLabelVelRep", TextoVelocidadeDoRegistro(r.Velocidade));
    c.DefineTexto("pLabelFiltrosRep", TextoFiltrosRepouso(r.Filtro60Hz, r.FiltroMuscular));
    c.DefineTexto("pLabelFCRep", TextoFCRegistro(r.FC));
  } else {
    PreencheDadosRegistro(c, r, o, paisagem);
    c.DefineTexto("pLabelFase" + sufixo, NomeDaFase(r.Fase));
    const bool visivel = d.TextoUnidades != Unidades::Ocultas;
    QString unidades;
    if (d.TextoUnidades == Unidades::MmPorMv) unidades = "mm/mV";
    if (d.TextoUnidades == Unidades::Medidas)
      unidades = TextoUnidades(o.UnidadeAmplitude, o.Medida0, o.Medida1);
    c.DefineVisivel("pLabelLabelUnidades" + sufixo, visivel);
    // Written even when hidden, because the labels live on the form from one record to the next
    // and would keep the old text.
    c.DefineTexto("pLabelUnidades" + sufixo, unidades);
  }
  // Has to come before the label loop, whose value texts read e.A and e.B.
  if (d.Medias) {
    e.A = ImpressaoRegistroMedida(o.Medida0, r, o.UnidadeAmplitude);
    e.B = ImpressaoRegistroMedida(o.Medida1, r, o.UnidadeAmplitude);
    ImpressaoRegistroTitulo(c, d.TituloA, d.CopiasTituloA, e.A);
    ImpressaoRegistroTitulo(c, d.TituloB, d.CopiasTituloB, e.B);
  }
  const auto& nomes = c.NomesCanais();
  for (const RotuloLayout& l : d.Rotulos) c.DefineTexto(l.Nome, ImpressaoRegistroTexto(l, e, o, nomes));
  // A record without samples, or with its blobs cut short, is said in the words of the screen; the
  // cut one in its note line, clear of the traces it still has.
  const int canal = e.SemAmostras ? -1
                                  : CanalIncompleto(BlocosDoRegistro(r.NumeroDerivacoes, r.CanalRitmo),
                                                    static_cast<int>(r.Amostras.size()),
                                                    static_cast<int>(r.Medias.size()), s, m);
  // A record without samples has canal -1, so the two notices never appear together. Both are
  // written for each record, and the empty text removes an earlier notice.
  c.DefineTexto(d.AvisoSemAmostras, e.SemAmostras ? TextoRegistroSemAmostras() : QString());
  c.DefineTexto(d.AvisoIncompleto, canal >= 0 ? TextoRegistroIncompleto(canal) : QString());
  c.ProcessaEventos();

  if (c.AtualizaProgresso(30)) return false;
  c.ImprimePainel(d.Dados == LinhaDados::Repouso ? QString("pPanelCabecalhoRepouso")
                                                 : "pPanelDadosRegistro" + sufixo);
  c.ProcessaEventos();
  // Printed after the data panel and directly before the drawing, because the frames of grid and
  // traces are looked up in this block.
  c.ImprimePainel(d.Bloco);
  c.ProcessaEventos();

  if (c.AtualizaProgresso(40)) return false;
  // Image mode uses a fixed width of 2; otherwise the user's trace thickness applies.
  c.LarguraCaneta(c.ModoImagemAtivo() ? 2 : o.EspessuraTracado);
  if (o.ComGrade) {
    // Each frame's grid is a step of its own: the screen is not held for the whole page's grid.
    for (const QString& quadro : d.Grade) {
      c.DesenhaGrade(c.Retangulo(quadro));
      c.ProcessaEventos();
    }
    // The enlarged frame gets tiles of twice the size, for example 150 by 150 instead of 75 by 75.
    // The old size must be restored, since the same grid object serves the frames and records that
    // follow.
    if (!d.GradeAmpliada.isEmpty()) {
      const QSize tile = c.TileGrade();
      c.RedimensionaGrade(2 * tile.width(), 2 * tile.height());
      c.DesenhaGrade(c.Retangulo(d.GradeAmpliada));
      c.RedimensionaGrade(tile.width(), tile.height());
    }
  }
  c.ProcessaEventos();

  if (c.AtualizaProgresso(60)) return false;
  // A record without samples draws no trace, not even its beats.
  const std::int16_t semDados = c.Escala().ValorSemDados;
  // LeBlocos pads a short BLOB with the no-data value up to blocos times s, so the block pointers
  // stay inside the buffer for a record cut short.
  if (!e.SemAmostras)
    ImpressaoRegistroTracados(d, false, LeBlocos(r.Amostras, blocos, s, semDados), s, blocos, r, e, c);

  if (c.AtualizaProgresso(80)) return false;
  if (d.Medias && !e.SemAmostras)
    ImpressaoRegistroTracados(d, true, LeBlocos(r.Medias, blocos, m, semDados), m, blocos, r, e, c);
  // A layout with a footer closes its page here; without one, no page break is forced.
  if (!d.Rodape.isEmpty()) {
    c.ImprimePainel(d.Rodape);
    c.ForcaNovaPagina();
  }
  // The answer is ignored, since everything is already drawn and a request to stop has nothing
  // left to prevent.
  c.AtualizaProgresso(100);
  return true;
}
