/*
 * Writes the gas samples of a dataset to a text file, one line per sample under a title line,
 * fields parted by ';'. ExportaAmostrasGas drives the work: it walks the rows, has each one turned
 * into text from the column table, and passes the text to a helper that encodes and writes it. The
 * line builder reads whatever row the cursor is on, so the cursor must be placed before each call.
 * The first failed write ends the walk, and the error text is taken from the file object.
 */
#include "ExportacaoGas.h"

#include <QFile>
#include <QFileInfo>

#include "CodigoAnsi.h"
#include "Numbers.h"
#include "TClientDataSet.h"

namespace {

// One numeric column of the line. The table's order is the order of the fields, so it must keep
// step with the titles: stage, time, these 16 and the comment make 19, as there are 19 titles.
struct CampoNumericoExportacao {
  const char* coluna;
  const char* formato;
  int largura;
  bool inteiro;  // the value is read as an integer first
};

// Fields 3 to 18 (after the stage and the time).
constexpr CampoNumericoExportacao CamposNumericosExportacao[] = {
    {"FC", "##0", 4, true},         {"PAS", "###", 4, true},        {"PAD", "###", 4, true},
    {"DP", "#######", 8, false},    {"BORG", "###0", 9, false},     {"VE", "####0.0", 8, false},
    {"VO2", "###0.00", 8, false},   {"VO2REL", "###0.00", 8, false}, {"VCO2", "###0.00", 8, false},
    {"VCO2REL", "###0.00", 8, false}, {"QR", "###0.00", 8, false},  {"VEVO2", "###0.0", 7, false},
    {"VEVCO2", "###0.0", 7, false}, {"VO2HR", "###0.0", 7, false},  {"FEO2", "###0.0", 7, false},
    {"FECO2", "###0.0", 7, false},
};

const char* const TitulosExportacao[] = {"Estágio", "Tempo", "FC",     "Sis",    "Dia",     "DP",    "Borg",
                                         "VE BTPS", "VO2",   "O2/kg",  "VCO2",   "CO2/kg",  "R",     "VE/VO2",
                                         "VE/VCO2", "VO2/FC", "FeO2",  "FeCO2",  "Comentário"};

// A short write counts as a failure too, because the byte count must match the whole encoded line.
bool EscreveLinhaExportacao(QFile& arquivo, const QString& linha) {
  const QByteArray bytes = ParaCP1252(linha) + "\r\n";
  return arquivo.write(bytes) == bytes.size();
}

}  // namespace

// Cuts first and pads after, so the result has exactly largura characters: with 6, "03:25" gains
// one space.
QString CampoExportacao(const QString& texto, int largura) { return texto.left(largura).leftJustified(largura, ' '); }

QString LinhaTitulosExportacao() {
  QStringList titulos;
  for (const char* titulo : TitulosExportacao) titulos << QString::fromUtf8(titulo);
  return titulos.join(';');
}

QString LinhaAmostraExportacao(const TClientDataSet& amostras) {
  QStringList campos;
  campos << CampoExportacao(amostras.FieldByName("ESTAGIO").AsString(), 50);
  campos << CampoExportacao(FormatDateTime("nn:ss", amostras.FieldByName("TEMPOMINUTOS").AsDateTime()), 6);
  for (const CampoNumericoExportacao& c : CamposNumericosExportacao) {
    const TField& campo = amostras.FieldByName(c.coluna);
    const double valor = c.inteiro ? campo.AsInteger() : campo.AsFloat();
    // A value not measured is an empty field.
    campos << CampoExportacao(campo.IsNull() ? QString() : FormatFloat(c.formato, valor), c.largura);
  }
  // The comment has a title but no data here; the empty entry keeps the field count equal to the
  // title line's.
  campos << QString();
  return campos.join(';');
}

QString NomeArquivoExportacao(const QString& nome) {
  QString proposto = nome;
  for (QChar& c : proposto)
    if (c == '/' || c.category() == QChar::Other_Control) c = '_';
  return proposto;
}

bool ExportaAmostrasGas(const QString& arquivo, TClientDataSet& amostras, const std::function<void(int)>& progresso,
                        QString& erro) {
  QFile saida(arquivo);
  if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    erro = saida.errorString();
    return false;
  }
  bool ok = EscreveLinhaExportacao(saida, LinhaTitulosExportacao());
  if (ok && !amostras.IsEmpty()) {
    // The walk moves the caller's own cursor. A failed write only ends the loop, so the bookmark
    // is restored in that case as well.
    const TBookmark marca = amostras.GetBookmark();
    const int total = amostras.RecordCount();
    amostras.First();
    if (progresso) progresso(0);
    while (ok && !amostras.Eof()) {
      ok = EscreveLinhaExportacao(saida, LinhaAmostraExportacao(amostras));
      amostras.Next();
      if (progresso) progresso(amostras.RecNo() * 100 / total);
    }
    amostras.GotoBookmark(marca);
  }
  // Pushes out buffered bytes while a failure, such as a full disk, can still be reported.
  if (ok) ok = saida.flush();
  if (!ok) erro = saida.errorString();
  saida.close();
  // Closing can fail as well. It is looked at only when all went well before, so an earlier
  // message is not replaced.
  if (ok && saida.error() != QFileDevice::NoError) {
    ok = false;
    erro = saida.errorString();
  }
  // Only a regular file is removed (a device named as the target stays).
  if (!ok && QFileInfo(arquivo).isFile()) saida.remove();
  return ok;
}
