/*
 * Reads and edits INI files line by line, and maps Windows paths to local ones. Le turns the file
 * into Linha records that hold both the raw bytes and their parsed meaning; the lookups walk that
 * list. WriteString replaces or inserts records and then joins the raw bytes into the new file,
 * which is why untouched lines need no re-encoding.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>
#include <stdexcept>

namespace {

// One line of the file: its bytes as read and what they mean.
struct Linha {
  enum class Tipo { Outra, Secao, Chave };
  QByteArray bruto;  // without the line break
  Tipo tipo = Tipo::Outra;
  QString nome;
  QString valor;
};

struct Conteudo {
  QList<Linha> linhas;
  // Taken from the first line of an existing file; a new or empty file gets "\n".
  QByteArray quebra = "\n";
  bool terminaComQuebra = true;
};

// The choice of encoding is made for the bytes passed in, here one line at a time, so a single
// line that is not valid UTF-8 is read as Latin-1 without affecting the others.
QString Decodifica(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString texto = utf8(bytes);
  return utf8.hasError() ? QString::fromLatin1(bytes) : texto;
}

Linha Interpreta(const QByteArray& bruto) {
  Linha linha{bruto, Linha::Tipo::Outra, {}, {}};
  const QString texto = Decodifica(bruto).trimmed();
  if (texto.startsWith('[')) {
    const qsizetype fim = texto.indexOf(']');
    // Without a closing bracket the line stays Outra: it is kept in the file, but the keys below
    // it still belong to the previous section.
    if (fim > 0) {
      linha.tipo = Linha::Tipo::Secao;
      linha.nome = texto.mid(1, fim - 1).trimmed();
    }
    return linha;
  }
  // Only the first '=' separates: "a=b=c" gives the name "a" and the value "b=c".
  const qsizetype igual = texto.indexOf('=');
  if (texto.startsWith(';') || igual < 0) return linha;
  linha.tipo = Linha::Tipo::Chave;
  linha.nome = texto.left(igual).trimmed();
  linha.valor = texto.mid(igual + 1).trimmed();
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (linha.valor.size() >= 2 && (linha.valor.front() == '"' || linha.valor.front() == '\'') &&
      linha.valor.back() == linha.valor.front())
    linha.valor = linha.valor.mid(1, linha.valor.size() - 2);
  return linha;
}

// Reads the file; nullopt when it exists but cannot be read. A missing file is empty.
std::optional<Conteudo> Le(const QString& arquivo) {
  Conteudo conteudo;
  QFile f(arquivo);
  if (!f.exists()) return conteudo;
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (bytes.isEmpty()) return conteudo;
  QList<QByteArray> partes = bytes.split('\n');
  conteudo.terminaComQuebra = bytes.endsWith('\n');
  // split leaves an empty part after a final break: "a\n" gives "a" and "". Dropping it keeps a
  // rewrite from adding a blank line.
  if (conteudo.terminaComQuebra) partes.removeLast();
  if (partes.first().endsWith('\r')) conteudo.quebra = "\r\n";
  for (QByteArray& parte : partes) {
    if (parte.endsWith('\r')) parte.chop(1);
    conteudo.linhas.append(Interpreta(parte));
  }
  return conteudo;
}

bool IguaisIni(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the section's header line, or -1.
qsizetype AchaSecao(const QList<Linha>& linhas, const QString& secao) {
  for (qsizetype i = 0; i < linhas.size(); ++i)
    if (linhas[i].tipo == Linha::Tipo::Secao && IguaisIni(linhas[i].nome, secao)) return i;
  return -1;
}

// Index of the key's line in the section starting at cabecalho, or -1.
qsizetype AchaChave(const QList<Linha>& linhas, qsizetype cabecalho, const QString& nome) {
  // Stops at the next header, so keys under a later section of the same name are not found.
  for (qsizetype i = cabecalho + 1; i < linhas.size() && linhas[i].tipo != Linha::Tipo::Secao; ++i)
    if (linhas[i].tipo == Linha::Tipo::Chave && IguaisIni(linhas[i].nome, nome)) return i;
  return -1;
}

// The result points into linhas and holds only while that list lives unchanged.
const Linha* AchaValor(const QList<Linha>& linhas, const QString& secao, const QString& nome) {
  const qsizetype cabecalho = AchaSecao(linhas, secao);
  const qsizetype i = cabecalho < 0 ? -1 : AchaChave(linhas, cabecalho, nome);
  return i < 0 ? nullptr : &linhas[i];
}

}  // namespace

TIniFile::TIniFile(const QString& arquivo) : arquivo_(arquivo) {}

bool TIniFile::Existe() const { return QFileInfo(arquivo_).isFile(); }

QString TIniFile::ReadString(const QString& secao, const QString& nome, const QString& padrao) const {
  // A file that cannot be read gives padrao, just like a missing key.
  const auto conteudo = Le(arquivo_);
  const Linha* linha = conteudo ? AchaValor(conteudo->linhas, secao, nome) : nullptr;
  return linha ? linha->valor : padrao;
}

int TIniFile::ReadInteger(const QString& secao, const QString& nome, int padrao) const {
  bool ok = false;
  // An absent key reads as empty text, which fails to convert and so gives padrao, as does text
  // such as "12a".
  const int valor = ReadString(secao, nome).toInt(&ok, 10);
  return ok ? valor : padrao;
}

bool TIniFile::ValueExists(const QString& secao, const QString& nome) const {
  const auto conteudo = Le(arquivo_);
  return conteudo && AchaValor(conteudo->linhas, secao, nome);
}

QStringList TIniFile::Secoes() const {
  QStringList secoes;
  if (const auto conteudo = Le(arquivo_))
    for (const Linha& linha : conteudo->linhas)
      if (linha.tipo == Linha::Tipo::Secao && !secoes.contains(linha.nome, Qt::CaseInsensitive))
        secoes << linha.nome;
  return secoes;
}

void TIniFile::WriteString(const QString& secao, const QString& nome, const QString& valor) {
  const auto falha = [&](const QString& motivo) {
    return std::runtime_error(
        QString("Falha ao gravar \"%1\\%2\" em \"%3\": %4").arg(secao, nome, arquivo_, motivo).toStdString());
  };
  const auto quebraLinha = [](const QString& s) { return s.contains('\n') || s.contains('\r'); };
  // Refuses what Interpreta would read back differently: a line break would split the line, ']'
  // would end the header early, and '=' in a name would push part of it into the value.
  if (quebraLinha(secao) || quebraLinha(nome) || quebraLinha(valor) || secao.contains(']') ||
      nome.contains('=') || nome.trimmed().isEmpty() || nome.trimmed().startsWith(';') ||
      nome.trimmed().startsWith('['))
    throw falha("nome ou valor que o arquivo não pode guardar");

  auto conteudo = Le(arquivo_);
  // Going on would replace the unreadable file with one holding just the new key.
  if (!conteudo) throw falha("o arquivo existente não pode ser lido");
  QList<Linha>& linhas = conteudo->linhas;

  const qsizetype cabecalho = AchaSecao(linhas, secao);
  const qsizetype existente = cabecalho < 0 ? -1 : AchaChave(linhas, cabecalho, nome);
  if (existente >= 0) {
    // Keeps the name as the file spells it: writing 2 to "porta" over "Porta=1" gives "Porta=2".
    const QString original = Decodifica(linhas[existente].bruto).trimmed();
    const QString nomeOriginal = original.left(original.indexOf('=')).trimmed();
    linhas[existente] = Interpreta((nomeOriginal + "=" + valor).toUtf8());
  } else if (cabecalho >= 0) {
    qsizetype fim = cabecalho + 1;
    // Leaves fim just after the section's last non-blank line, so blank lines before the next
    // header stay below the new key. With the header at 0, a key at 1 and a blank at 2, the new
    // key goes in at 2.
    for (qsizetype i = cabecalho + 1; i < linhas.size() && linhas[i].tipo != Linha::Tipo::Secao; ++i)
      if (!Decodifica(linhas[i].bruto).trimmed().isEmpty()) fim = i + 1;
    linhas.insert(fim, Interpreta((nome + "=" + valor).toUtf8()));
  } else {
    // Separates the new section with a blank line unless the file is empty or already ends with
    // one.
    if (!linhas.isEmpty() && !Decodifica(linhas.last().bruto).trimmed().isEmpty()) linhas.append(Linha{});
    linhas.append(Interpreta(("[" + secao + "]").toUtf8()));
    linhas.append(Interpreta((nome + "=" + valor).toUtf8()));
  }

  QByteArray bytes;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    bytes += linhas[i].bruto;
    if (i + 1 < linhas.size() || conteudo->terminaComQuebra) bytes += conteudo->quebra;
  }
  if (!QDir().mkpath(QFileInfo(arquivo_).absolutePath())) throw falha("não foi possível criar a pasta");
  QSaveFile saida(arquivo_);
  if (!saida.open(QIODevice::WriteOnly)) throw falha(saida.errorString());
  // When the write or commit fails, QSaveFile leaves the previous file in place.
  if (saida.write(bytes) != bytes.size() || !saida.commit()) throw falha(saida.errorString());
}

void TIniFile::WriteInteger(const QString& secao, const QString& nome, int valor) {
  WriteString(secao, nome, QString::number(valor));
}

QString MapeiaCaminhoWindows(const QString& caminho, const QString& base) {
  QString texto = caminho;
  texto.replace('\\', '/');
  if (texto.isEmpty()) return {};
  QString raiz = base;
  if (texto.size() >= 2 && texto[1] == ':' && texto[0].isLetter()) {
    texto = texto.mid(2);
    // A separator after the drive makes the path absolute; "C:y.fdb" keeps raiz at base.
    if (texto.startsWith('/')) raiz = "/";
  } else if (texto.startsWith('/')) {
    raiz = "/";
  }
  // Walks the parts, taking an existing spelling when only the case differs.
  QString resultado = QDir::cleanPath(raiz);
  // Tells whether resultado is a real folder; once it is not, the parts below are appended as
  // given, without listing anything.
  bool existe = QFileInfo(resultado).isDir();
  for (const QString& parte : texto.split('/', Qt::SkipEmptyParts)) {
    if (parte == ".") continue;
    if (parte == "..") {
      resultado = QDir::cleanPath(resultado + "/..");
      // Checked again because the parent may exist even when the folder just left did not.
      existe = QFileInfo(resultado).isDir();
      continue;
    }
    QString nome = parte;
    // An exact match wins, so the folder is listed only when the given spelling is missing.
    if (existe && !QFileInfo::exists(resultado + "/" + parte)) {
      QStringList iguais;
      for (const QString& entrada :
           QDir(resultado).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (IguaisIni(entrada, parte)) iguais << entrada;
      // With both "Data" and "DATA" present, "data" has no single match and stays as given.
      if (iguais.size() == 1) nome = iguais.first();
    }
    // The root already ends with '/', so a second separator would give "//x".
    resultado = resultado.isEmpty() || resultado.endsWith('/') ? resultado + nome : resultado + "/" + nome;
    existe = existe && QFileInfo(resultado).isDir();
  }
  return resultado;
}
