/*
 * Writes, reads and checks exam files made of semicolon-separated UTF-16 little-endian text with
 * raw blob bytes in between. The writer gathers output in a byte array and, when it has a device,
 * drains it there. The reader decodes text through a window over a seekable device and fetches
 * larger blobs directly. The checker drives the reader through the header and then the counted
 * blocks, gathering recoverable faults as messages and throwing on the rest. After checking the
 * blocks it returns to the first one, so the same reader can go on to load them.
 */
#include "ArquivoExame.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <cstring>
#include <limits>

namespace {

const char* const EdicaoArquivoExame = "Voran";
const char* const VersaoArquivoExame = "2.3";
const char* const TituloContagensExame = "Registros por tabela: ";
const char* const TituloContagemExame = "Registros da tabela ";
const char16_t SeparadorExame = u';';
const char16_t QuebraExame = u'\n';
// Serves both as the size of the read window and as the amount of buffered output that triggers a
// flush between blocks.
constexpr qint64 TamanhoJanelaExame = 64 * 1024;

bool EspacoArquivoExame(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

bool IguaisSemCaixaExame(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decimal digits with an optional leading '-', within int32.
bool LeInteiroExame(const QString& texto, int& valor) {
  if (texto.isEmpty()) return false;
  int i = 0;
  const bool negativo = texto[0] == '-';
  if (negativo) ++i;
  // A lone '-' has no digits and is refused.
  if (i == texto.size()) return false;
  qint64 acumulado = 0;
  for (; i < texto.size(); ++i) {
    const QChar c = texto[i];
    if (c < '0' || c > '9') return false;
    acumulado = acumulado * 10 + (c.unicode() - '0');
    // Testing after each digit stops long input before the 64-bit sum can overflow. The extra 1
    // admits -2147483648, while 2147483648 is refused.
    if (acumulado > qint64(std::numeric_limits<int>::max()) + (negativo ? 1 : 0)) return false;
  }
  valor = static_cast<int>(negativo ? -acumulado : acumulado);
  return true;
}

}  // namespace

// An index outside the table range gives an empty string.
QString NomeTabelaArquivoExame(int tabela) {
  static const char* const nomes[TabelasArquivoExame] = {
      "Pacientes", "Exames", "Ergometrias", "Registros", "Pressao", "RegistrosRitmo", "Ritmo", "AmostrasGasosas",
      "DicomData"};
  return tabela >= 0 && tabela < TabelasArquivoExame ? nomes[tabela] : QString();
}

// The throwing form of LeInteiroExame, for places where a bad number ends the whole operation.
int InteiroArquivoExame(const QString& texto) {
  int valor = 0;
  if (!LeInteiroExame(texto, valor))
    throw EErroArquivoExame(QString("'%1' não é um valor inteiro válido").arg(texto));
  return valor;
}

// ---------------------------------------------------------------- writer

TEscritorArquivoExame::~TEscritorArquivoExame() { Escoa(1); }

// Flushes once at least minimo bytes are waiting, so Escoa(1) flushes whatever there is. Without a
// device everything stays in destino_. The destructor flushes too, so the device must outlive the
// writer.
void TEscritorArquivoExame::Escoa(qsizetype minimo) {
  if (!saida_ || destino_.size() < minimo) return;
  saida_->write(destino_);
  destino_.clear();
}

// Grows the array once, then stores each UTF-16 unit low byte first: 'é' (U+00E9) becomes E9 00.
// Characters outside the basic plane take two units.
void TEscritorArquivoExame::Texto(const QString& texto) {
  const qsizetype inicio = destino_.size();
  destino_.resize(inicio + texto.size() * 2);
  char* p = destino_.data() + inicio;
  for (const QChar c : texto) {
    const char16_t u = c.unicode();
    *p++ = static_cast<char>(u & 0xFF);
    *p++ = static_cast<char>(u >> 8);
  }
}

void TEscritorArquivoExame::Numero(qint64 numero) { Texto(QString::number(numero)); }

void TEscritorArquivoExame::Bytes(const QByteArray& bytes) {
  if (saida_) {
    // Buffered text precedes these bytes in the file, so it has to go out first. The blob is then
    // written directly, without a copy in destino_.
    Escoa(1);
    saida_->write(bytes);
  } else {
    destino_.append(bytes);
  }
  // Pads an odd blob with a zero byte to keep the following text on an even offset: 5 bytes occupy
  // 6. The length stated by CampoBlob remains 5.
  if (bytes.size() % 2 != 0) destino_.append('\0');
}

// Ends right after the counts title, so the Contagem entries have to follow at once. The checker
// expects one for each table, in index order, such as "Registros da tabela 0:1;".
void TEscritorArquivoExame::Cabecalho() {
  Texto(QString(EdicaoArquivoExame) + ";" + VersaoArquivoExame + ";\n" + TituloContagensExame);
}

void TEscritorArquivoExame::Contagem(int tabela, int blocos) {
  Texto(TituloContagemExame);
  Numero(tabela);
  Texto(":");
  Numero(blocos);
  Texto(";");
}

// Starts a block such as "\n\n\nTabela2;30;\n\n". The three line breaks are the mark that
// procuraProximoBloco looks for after a damaged block. Flushing here keeps finished blocks from
// piling up in memory.
void TEscritorArquivoExame::InicioBloco(int tabela, int campos) {
  Escoa(TamanhoJanelaExame);
  Texto("\n\n\nTabela");
  Numero(tabela);
  Texto(";");
  Numero(campos);
  Texto(";\n\n");
}

// The length counts UTF-16 units, which lets the value itself contain ';' or line breaks:
// "NOME;3;Ana;".
void TEscritorArquivoExame::CampoTexto(const QString& nome, const QString& valor) {
  Texto(nome + ";");
  Numero(valor.size());
  Texto(";" + valor + ";");
}

void TEscritorArquivoExame::CampoBlob(const QString& nome, const QByteArray& valor) {
  Texto(nome + ";");
  Numero(valor.size());
  Texto(";");
  Bytes(valor);
  Texto(";");
}

// ---------------------------------------------------------------- reader

TLeitorArquivoExame::TLeitorArquivoExame(QByteArray dados) : proprio_(std::make_unique<QBuffer>()) {
  auto* buffer = static_cast<QBuffer*>(proprio_.get());
  buffer->setData(std::move(dados));
  buffer->open(QIODevice::ReadOnly);
  origem_ = buffer;
  tamanho_ = buffer->size();
}

// Borrows the device, which must stay open and alive as long as the reader. Its size is taken
// once, so later growth is not noticed.
TLeitorArquivoExame::TLeitorArquivoExame(QIODevice& origem) : origem_(&origem), tamanho_(origem.size()) {}

TLeitorArquivoExame::~TLeitorArquivoExame() = default;

// A short read counts as a failure, so callers get either all n bytes or an exception.
void TLeitorArquivoExame::LeDoDispositivo(qint64 posicao, char* destino, qint64 n) {
  if (!origem_->seek(posicao) || origem_->read(destino, n) != n)
    throw EErroArquivoExame("Falha na leitura do arquivo: " + origem_->errorString());
}

// Reads one UTF-16 unit and advances by two bytes. At the end of the data, or with a single byte
// left, it returns false and does not move.
bool TLeitorArquivoExame::LeUnidade(char16_t& unidade) {
  if (Restante() < 2) return false;
  // Reloads when the unit is not wholly inside the window, which also covers jumps made by VaiPara
  // or pulaBytes. The new window starts at the current position.
  if (pos_ < inicioJanela_ || pos_ + 2 > inicioJanela_ + janela_.size()) {
    janela_.resize(qMin(TamanhoJanelaExame, Restante()));
    LeDoDispositivo(pos_, janela_.data(), janela_.size());
    inicioJanela_ = pos_;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(janela_.constData() + (pos_ - inicioJanela_));
  unidade = static_cast<char16_t>(p[0] | (p[1] << 8));
  pos_ += 2;
  return true;
}

// Consumes the ';' but leaves it out of the result, so two separators in a row give an empty
// string. If none is found, the position moves to the end before the exception.
QString TLeitorArquivoExame::leAteSeparador() {
  QString texto;
  char16_t c = 0;
  while (LeUnidade(c)) {
    if (c == SeparadorExame) return texto;
    texto.append(QChar(c));
  }
  pos_ = tamanho_;
  throw EErroArquivoExame("leAteSeparador: Final do arquivo encontrado precocemente.");
}

QString TLeitorArquivoExame::leNumeroDeCaracteres(qint64 n) {
  // Checked before allocating, so an absurd length in the file cannot request a huge string. It
  // also guarantees that the LeUnidade calls below find their data.
  if (n < 0 || n > Restante() / 2)
    throw EErroArquivoExame("leNumeroDeCaracteres: Final do arquivo encontrado precocemente.");
  QString texto(static_cast<qsizetype>(n), Qt::Uninitialized);
  char16_t c = 0;
  for (qint64 i = 0; i < n; ++i) {
    LeUnidade(c);
    texto[i] = QChar(c);
  }
  return texto;
}

QByteArray TLeitorArquivoExame::leNumeroDeBytes(qint64 n) {
  if (n < 0 || n > Restante())
    throw EErroArquivoExame("leNumeroDeBytes: Final do arquivo encontrado precocemente.");
  QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
  // Bytes already in the window are copied from it; a larger or distant range is read straight
  // from the device, leaving the window as it was.
  if (pos_ >= inicioJanela_ && pos_ + n <= inicioJanela_ + janela_.size())
    std::memcpy(bytes.data(), janela_.constData() + (pos_ - inicioJanela_), static_cast<std::size_t>(n));
  else if (n > 0)
    LeDoDispositivo(pos_, bytes.data(), n);
  pos_ += n;
  return bytes;
}

void TLeitorArquivoExame::pulaBytes(qint64 n) {
  if (n < 0 || n > Restante())
    throw EErroArquivoExame("leNumeroDeBytes: Final do arquivo encontrado precocemente.");
  pos_ += n;
}

void TLeitorArquivoExame::pulaEspacos() {
  char16_t c = 0;
  while (LeUnidade(c))
    if (!EspacoArquivoExame(c)) {
      // The character that ended the run belongs to the next read, so it is given back.
      pos_ -= 2;
      return;
    }
}

// Stops just after three consecutive line breaks, where the next block's tag begins; any other
// character restarts the count. If none follow, the position goes to the end.
void TLeitorArquivoExame::procuraProximoBloco() {
  int quebras = 0;
  char16_t c = 0;
  while (quebras < 3 && LeUnidade(c)) quebras = c == QuebraExame ? quebras + 1 : 0;
  if (quebras < 3) pos_ = tamanho_;
}

// ---------------------------------------------------------------- blob layouts

bool TamanhosBlobValidos(int tabela, const QList<QPair<QString, qint64>>& tamanhos, QString& campo) {
  // A field missing from the list counts as size 0, which the checks below accept as an empty
  // blob.
  const auto tamanho = [&](const QString& nome) -> qint64 {
    for (const auto& [n, t] : tamanhos)
      if (IguaisSemCaixaExame(n, nome)) return t;
    return 0;
  };
  const auto ruim = [&](const QString& nome) {
    campo = nome;
    return false;
  };
  switch (tabela) {
    case 2:
      for (const char* nome : {"AMOSTRASFC", "AMOSTRASST"})
        if (tamanho(nome) % 4 != 0) return ruim(nome);
      return true;
    case 3: {
      for (const char* nome : {"INCLST", "NIVELST", "NIVELPTJ", "AMPLR", "CORES"})
        if (tamanho(nome) != 0 && tamanho(nome) != 52) return ruim(nome);
      if (tamanho("SENSIBILIDADE") != 0 && tamanho("SENSIBILIDADE") != 13) return ruim("SENSIBILIDADE");
      const qint64 amostras = tamanho("AMOSTRAS");
      const qint64 medias = tamanho("MEDIAS");
      // Stored leads with their averaged-beat blocks, at 300 or 600 samples per second.
      static const int blocos[][2] = {{1, 1}, {3, 3}, {12, 13}, {13, 13}};
      bool amostrasCabem = amostras == 0, mediasCabem = medias == 0;
      // Both blobs must fit the same lead layout and the same rate, and an empty one fits any.
      // AMOSTRAS of 12 * 2200 * 2 = 52800 bytes goes with MEDIAS of 13 * 240 * 2 = 6240, but not
      // with 12480, which belongs to the doubled rate.
      for (int f = 1; f <= 2; ++f)
        for (const auto& b : blocos) {
          const bool a = amostras == 0 || amostras == qint64(b[0]) * 2200 * f * 2;
          const bool m = medias == 0 || medias == qint64(b[1]) * 240 * f * 2;
          if (a && m) return true;
          amostrasCabem = amostrasCabem || a;
          mediasCabem = mediasCabem || m;
        }
      // MEDIAS is named when AMOSTRAS fits some layout by itself, even if the two merely disagree
      // with each other.
      return ruim(amostrasCabem ? "MEDIAS" : "AMOSTRAS");
    }
    case 6: {
      QString primeiro;
      // All channels must share one rate: 4400 and 480 bytes, or 8800 and 960. With RITMO_1 at
      // 4400 and RITMO_2 at 8800 both passes fail, and the field from the first pass, RITMO_2, is
      // reported.
      for (int f = 1; f <= 2; ++f) {
        QString falha;
        for (int canal = 1; canal <= 13 && falha.isEmpty(); ++canal) {
          const QString ritmo = "RITMO_" + QString::number(canal);
          const QString media = "MEDIA_" + QString::number(canal);
          if (tamanho(ritmo) != 0 && tamanho(ritmo) != 2200 * f * 2)
            falha = ritmo;
          else if (tamanho(media) != 0 && tamanho(media) != 240 * f * 2)
            falha = media;
        }
        if (falha.isEmpty()) return true;
        if (primeiro.isEmpty()) primeiro = falha;
      }
      return ruim(primeiro);
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------- checking pass

namespace {

class TVerificadorArquivoExame {
 public:
  TVerificadorArquivoExame(TLeitorArquivoExame& leitor, const EsquemaArquivoExame& esquema)
      : l(leitor), esquema_(esquema) {}

  VerificacaoArquivoExame VerificaCabecalho();

 private:
  bool VerificaBloco(QString& mensagemBloco);
  bool VerificaCampo(QString& mensagemCampo, const TabelaArquivoExame& tabela, QSet<QString>& lidos,
                     QList<QPair<QString, qint64>>& blobs);
  // Up to n characters, fewer when the data ends.
  QString Ate(int n) { return l.leNumeroDeCaracteres(qMin<qint64>(n, l.Restante() / 2)); }

  TLeitorArquivoExame& l;
  const EsquemaArquivoExame& esquema_;
};

// A wrong signature or version throws at once, since nothing after it could be interpreted. Other
// header faults are gathered, so one run can report several.
VerificacaoArquivoExame TVerificadorArquivoExame::VerificaCabecalho() {
  VerificacaoArquivoExame r;
  if (!IguaisSemCaixaExame(l.leAteSeparador(), EdicaoArquivoExame))
    throw EFormatoArquivoExame("O arquivo não contém um exame do Tolvex Voran.");
  const QString versao = l.leAteSeparador();
  if (versao != "2.1" && versao != "2.2" && versao != "2.3")
    throw EFormatoArquivoExame(
        "Formato do arquivo de importação diferente do formato aceito por essa versão do Tolvex.");
  l.pulaEspacos();
  const auto falha = [&r](const QString& texto) {
    r.Mensagem += texto;
    r.Valido = false;
  };
  if (!IguaisSemCaixaExame(Ate(22), TituloContagensExame))
    falha(QString("\nCabeçalho incorreto. Não encontrado '") + TituloContagensExame +
          "' no começo do arquivo.");
  static const char* const minimos[3] = {"Pacientes", "Exames", "Ergometrias"};
  for (int i = 0; i < TabelasArquivoExame; ++i) {
    if (!IguaisSemCaixaExame(Ate(20), TituloContagemExame))
      falha(QString("\nCabeçalho incorreto. '") + TituloContagemExame + "' não encontrado quando esperado.");
    const QString entrada = l.leAteSeparador();
    const int doisPontos = entrada.indexOf(':');
    if (doisPontos < 0) {
      // Without the colon there is neither index nor count to examine, so the loop moves on to the
      // next entry.
      falha("\nCabeçalho incorreto. ':' não encontrado quando esperado.");
      continue;
    }
    const QString indiceTexto = entrada.left(doisPontos);
    const QString contagemTexto = entrada.mid(doisPontos + 1);
    int indice = 0;
    if (!LeInteiroExame(indiceTexto, indice))
      falha(QString("\nCabeçalho incorreto. Onde se esperava um índice para a tabela '%1' encontrou-se o símbolo "
                    "'%2'.")
                .arg(i)
                .arg(indiceTexto));
    else if (indice != i)
      falha(QString("\nCabeçalho incorreto. Índice '%1' encontrado ao invés de '%2'.").arg(indiceTexto).arg(i));
    int contagem = 0;
    if (!LeInteiroExame(contagemTexto, contagem) || contagem < 0) {
      falha(QString("\nCabeçalho incorreto. Onde se esperava um número de registros para a tabela '%1' "
                    "encontrou-se o símbolo '%2'.")
                .arg(i)
                .arg(contagemTexto));
      continue;
    }
    if (i < 3 && contagem < 1)
      falha(QString("\nArquivo inválido. Um exame exportado deve possuir ao menos 1 registro para a tabela ") +
            minimos[i] + ".");
    r.Contagens[i] = contagem;
  }
  // The block loop relies on the counts, so a faulty header ends the check here, with the reader
  // left after the header.
  if (!r.Valido) return r;

  // Remembered so that the reader can be returned to the first block after the checking pass.
  const qint64 inicio = l.Posicao();
  if (l.Tamanho() % 2 != 0)
    falha("\nArquivo inválido. O arquivo termina no meio de um caractere.");
  int defeitos = 0;
  for (int n = 0; n < TabelasArquivoExame; ++n)
    for (int k = 0; k < r.Contagens[n]; ++k) {
      QString mensagemBloco;
      if (VerificaBloco(mensagemBloco)) continue;
      falha(QString("\nErro encontrado na tabela 'Tabela%1' (a %2a do arquivo).").arg(n).arg(n + 1) +
            mensagemBloco);
      ++defeitos;
    }
  // Data after the last counted block: the counts do not describe the file.
  l.pulaEspacos();
  // A single leftover byte is not reported here, because the odd-length test above already covers
  // it.
  if (l.Restante() >= 2)
    falha("\nArquivo inválido. O arquivo contém dados depois do último bloco contado no cabeçalho.");
  if (defeitos > 0) r.Mensagem = QString::number(defeitos) + " tabelas com defeito:\n" + r.Mensagem;
  l.VaiPara(inicio);
  return r;
}

// Returns false for a fault confined to this block, with the reader placed so that the next block
// can still be checked. A bad table index or a premature end throws instead and stops the whole
// check.
bool TVerificadorArquivoExame::VerificaBloco(QString& mensagemBloco) {
  l.pulaEspacos();
  const QString tag = l.leAteSeparador();
  const auto rejeita = [&](const QString& texto) {
    mensagemBloco = texto;
    l.procuraProximoBloco();
    return false;
  };
  if (!IguaisSemCaixaExame(tag.left(6), "Tabela"))
    return rejeita("\n\nBloco de tabela não começa com 'Tabela'. O bloco será rejeitado.");
  const int t = InteiroArquivoExame(tag.mid(6));
  if (t < 0 || t >= TabelasArquivoExame)
    throw EErroArquivoExame(QString("Valor '%1' não corresponde a nenhum indice de tabela.").arg(t));
  const TabelaArquivoExame& tabela = esquema_[t];
  const QString campos = l.leAteSeparador();
  const int c = InteiroArquivoExame(campos);
  const int esperados = static_cast<int>(tabela.Campos.size());
  // Tables 1 and 2 may come with one field fewer than the schema: if it lists 40, both 40 and 39
  // are accepted. Other tables must match exactly.
  if (c != esperados && !((t == 1 || t == 2) && c == esperados - 1))
    return rejeita(QString("\n\nNumero de campos para a tabela '%1' está incorreto. Encontrados '%2' campos "
                           "quando se esperava '%3' campos.")
                       .arg(tabela.Nome, campos)
                       .arg(esperados));
  if (l.leNumeroDeCaracteres(2) != "\n\n")
    return rejeita("\n\nTabela " + tabela.Nome +
                   ": Separador de cabecalho de tabela não encontrado. O restante da tabela será ignorado.");
  QSet<QString> lidos;
  QList<QPair<QString, qint64>> blobs;
  for (int i = 0; i < c; ++i) {
    QString mensagemCampo;
    if (!VerificaCampo(mensagemCampo, tabela, lidos, blobs))
      return rejeita("\n\nTabela " + tabela.Nome + ": " + mensagemCampo);
  }
  QString campoRuim;
  // The block has been read to its end by now, so no search for the next one is needed.
  if (!TamanhosBlobValidos(t, blobs, campoRuim)) {
    mensagemBloco = "\n\nTabela " + tabela.Nome + ": O tamanho do campo '" + campoRuim +
                    "' não corresponde ao conteúdo esperado.";
    return false;
  }
  return true;
}

bool TVerificadorArquivoExame::VerificaCampo(QString& mensagemCampo, const TabelaArquivoExame& tabela,
                                             QSet<QString>& lidos, QList<QPair<QString, qint64>>& blobs) {
  const QString nome = l.leAteSeparador();
  const CampoArquivoExame* campo = nullptr;
  // Names match without regard to case. From here on the schema's spelling is used, so "Nome" and
  // "NOME" count as the same field in lidos.
  for (const CampoArquivoExame& c : tabela.Campos)
    if (IguaisSemCaixaExame(c.Nome, nome)) campo = &c;
  if (!campo) {
    mensagemCampo =
        "O campo de tabela '" + nome + "' não corresponde a nenhum campo da tabela na base de dados.";
    return false;
  }
  if (lidos.contains(campo->Nome)) {
    mensagemCampo = "O campo '" + nome + "' aparece mais de uma vez no bloco.";
    return false;
  }
  lidos.insert(campo->Nome);
  const QString tamanhoTexto = l.leAteSeparador();
  // A missing or negative length rejects only this block. Text such as "12x" passes this test and
  // then makes InteiroArquivoExame throw.
  if (tamanhoTexto.isEmpty() || tamanhoTexto[0] < '0' || tamanhoTexto[0] > '9') {
    mensagemCampo = "O campo '" + nome + "' não apresenta tamanho no formato esperado. O valor '" + tamanhoTexto +
                    "' foi encontrado no lugar de um número.";
    return false;
  }
  const qint64 tamanho = InteiroArquivoExame(tamanhoTexto);
  if (campo->Blob) {
    // Skips the padding byte too, so a blob of 5 bytes advances 6. The real length is what goes
    // into blobs for TamanhosBlobValidos.
    l.pulaBytes(tamanho + tamanho % 2);
    blobs.append({campo->Nome, tamanho});
  } else {
    if (tamanho > l.Restante() / 2)
      throw EErroArquivoExame("leNumeroDeCaracteres: Final do arquivo encontrado precocemente.");
    const QString valor = l.leNumeroDeCaracteres(tamanho);
    // The schema may supply a check for text values; tables without one accept any text.
    if (tabela.Confere) tabela.Confere(campo->Nome, valor);
  }
  if (l.leNumeroDeCaracteres(1) != ";") {
    mensagemCampo = "Separador de campos ';' não encontrado após o valor do campo. O restante da tabela será "
                    "ignorado.";
    return false;
  }
  return true;
}

}  // namespace

// Runs the check on the caller's reader, whose position changes as a result. Exceptions from the
// pass reach the caller, while gathered faults come back in the result.
VerificacaoArquivoExame VerificaArquivoExame(TLeitorArquivoExame& leitor, const EsquemaArquivoExame& esquema) {
  return TVerificadorArquivoExame(leitor, esquema).VerificaCabecalho();
}
