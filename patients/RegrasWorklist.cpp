/*
 * Turns the raw text of worklist items into what the window shows, filters and orders the items,
 * and gives each state its colour. ChaveWorklist ties these steps together: the same upper-case
 * display name serves the name filter and is the first sort term, so the list is searched and
 * ordered by the name as the user reads it. The functions share no changing state and each works
 * from its arguments.
 */
#include "RegrasWorklist.h"

#include <QStringList>

#include <algorithm>

const QColor CorWorklistEmAndamento(Qt::yellow);
const QColor CorWorklistPendente(255, 187, 170);
const QColor CorWorklistRealizado(201, 255, 147);

QString ConverteNomeDicom(const QString& nome) {
  // One component group: the first that is not empty (alphabetic, ideographic, phonetic).
  const QStringList grupos = nome.split('=');
  const auto grupo = std::find_if(grupos.begin(), grupos.end(), [](const QString& g) { return !g.isEmpty(); });
  const QStringList c = grupo == grupos.end() ? QStringList() : grupo->split('^');
  const auto parte = [&c](int i) { return i < c.size() ? c[i] : QString(); };
  QStringList partes;
  // Component indexes in display order: "Silva^Ana^Maria^Dra" gives "Dra Ana Maria Silva". parte
  // gives an empty text past the end, so short names need no padding.
  for (int i : {3, 1, 2, 0, 4})
    if (!parte(i).isEmpty()) partes << parte(i);
  return partes.join(' ');
}

QString ConverteDataDicom(const QString& data) {
  // "20240305" becomes "05/03/2024".
  if (data.size() < 8) return data;
  return data.mid(6, 2) + "/" + data.mid(4, 2) + "/" + data.left(4);
}

QString ConverteHoraDicom(const QString& hora) {
  // Anything after the sixth character is dropped: "143015.25" becomes "14:30:15".
  if (hora.size() < 6) return hora;
  return hora.left(2) + ":" + hora.mid(2, 2) + ":" + hora.mid(4, 2);
}

QString MaiusculaAZ(const QString& texto) {
  QString r = texto;
  for (QChar& c : r)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

QString ChaveWorklist(const TItemWorklist& item) { return MaiusculaAZ(ConverteNomeDicom(item[cwNome])); }

bool PassaFiltrosWorklist(const TItemWorklist& item, const TFiltrosWorklist& f) {
  const auto contem = [](const QString& campo, const QString& filtro) {
    // Callers fold both sides with MaiusculaAZ when case must not count; the accession number and
    // the date are compared as they are.
    return filtro.isEmpty() || campo.contains(filtro, Qt::CaseSensitive);
  };
  return contem(ChaveWorklist(item), MaiusculaAZ(f.Nome)) &&
         contem(MaiusculaAZ(item[cwRegistroClinico]), MaiusculaAZ(f.RegistroClinico)) &&
         contem(MaiusculaAZ(item[cwStudyInstanceUID]), MaiusculaAZ(f.StudyInstanceUID)) &&
         contem(MaiusculaAZ(item[cwModalidade]), MaiusculaAZ(f.Modalidade)) &&
         contem(item[cwAccessionNumber], f.AccessionNumber) &&
         (!f.UsaData || ConverteDataDicom(item[cwDataInicio]).contains(f.Data.toString("dd/MM/yyyy")));
}

namespace {
// Byte-wise comparison of terminated Latin-1 texts, each byte signed.
int RegrasWorklistCompara(const QByteArray& a, const QByteArray& b) {
  const char* pa = a.constData();
  const char* pb = b.constData();
  for (;; ++pa, ++pb) {
    // "Á" is 0xC1, here -63, and so comes before "A" at 65. The closing zero takes part too, which
    // places "AÁ" before "A".
    const auto ca = static_cast<signed char>(*pa), cb = static_cast<signed char>(*pb);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}
}  // namespace

QList<TItemWorklist> SelecionaItensWorklist(const QList<TItemWorklist>& itens, const TFiltrosWorklist& filtros) {
  struct Listado {
    QByteArray chave, data, hora;
    TItemWorklist item;
  };
  QList<Listado> lista;
  for (const TItemWorklist& item : itens)
    if (PassaFiltrosWorklist(item, filtros))
      lista.push_back({ChaveWorklist(item).toLatin1(), item[cwDataInicio].toLatin1(), item[cwHoraInicio].toLatin1(), item});
  std::stable_sort(lista.begin(), lista.end(), [](const Listado& a, const Listado& b) {
    if (int c = RegrasWorklistCompara(a.chave, b.chave)) return c < 0;
    if (int c = RegrasWorklistCompara(a.data, b.data)) return c < 0;
    return RegrasWorklistCompara(a.hora, b.hora) < 0;
  });
  QList<TItemWorklist> r;
  for (const Listado& l : lista) r.push_back(l.item);
  return r;
}

QString EstadoItemWorklist(bool emAndamento, int numeroExame) {
  return emAndamento ? QString() : QString::number(numeroExame);
}

QColor CorEstadoWorklist(const QString& estado) {
  if (estado.isEmpty()) return CorWorklistEmAndamento;
  return estado == "0" ? CorWorklistPendente : CorWorklistRealizado;
}

bool StudyInstanceUIDValido(const QString& uid) {
  // The empty text must be refused here, since all_of is true for an empty range.
  if (uid.isEmpty() || uid.size() > 64) return false;
  return std::all_of(uid.begin(), uid.end(), [](QChar c) { return c == '.' || (c >= '0' && c <= '9'); });
}
