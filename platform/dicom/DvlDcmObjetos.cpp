// Report pages as DICOM objects: Secondary Capture from JPEG, Encapsulated PDF.
#include "DvlDcm.h"

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/libi2d/i2d.h>
#include <dcmtk/dcmdata/libi2d/i2djpgs.h>
#include <dcmtk/dcmdata/libi2d/i2dplsc.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// Puts the result beside the source file. Only the last suffix is replaced, so a page named
// laudo.2.jpg gives laudo.2.dcm and numbered pages keep distinct names.
QString dvlDcmObjetosDestino(const QString& origem) {
  const QFileInfo f(origem);
  return f.path() + "/" + f.completeBaseName() + ".dcm";
}

OFFilename dvlDcmObjetosArquivo(const QString& caminho) { return OFFilename(caminho.toLocal8Bit().constData()); }

// Patient, study and exam values; texts in UTF-8 (ISO_IR 192).
bool dvlDcmObjetosValores(DcmItem& ds, const TValoresDcm& v) {
  // The entries refer to the strings inside v instead of copying them, so the table must not
  // outlive this call.
  struct Par {
    DcmTagKey tag;
    const QString& valor;
  };
  const Par pares[] = {
      {DCM_AccessionNumber, v.accessionNumber}, {DCM_PatientName, v.nomePaciente},
      {DCM_PatientID, v.idPaciente},            {DCM_PatientBirthDate, v.dataNascimento},
      {DCM_PatientSex, v.sexo},                 {DCM_PatientSize, v.estatura},
      {DCM_PatientWeight, v.peso},              {DCM_StudyInstanceUID, v.studyInstanceUID},
      {DCM_Modality, v.modalidade},             {DCM_StudyDate, v.dataExame},
      {DCM_StudyTime, v.horaExame},             {DCM_ContentDate, v.dataExame},
      {DCM_ContentTime, v.horaExame},           {DCM_ReferringPhysicianName, v.solicitante},
      {DCM_StudyDescription, v.procedimento},
  };
  // The values below are written as UTF-8 bytes, and a reader decodes them by this element;
  // without it accented names would be misread.
  if (ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192").bad()) return false;
  // An empty text still inserts its element, with no value. The first failure stops the loop and
  // leaves the dataset partly filled; both callers then give up before saving.
  for (const Par& p : pares)
    if (ds.putAndInsertString(p.tag, p.valor.toUtf8().constData()).bad()) return false;
  return true;
}

// The file meta header is built anew from the dataset, so its class and instance UIDs match
// whatever the callers have put there.
bool dvlDcmObjetosGrava(DcmFileFormat& ff, const QString& destino, E_TransferSyntax sintaxe) {
  return ff.saveFile(dvlDcmObjetosArquivo(destino), sintaxe, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                     EWM_createNewMeta)
      .good();
}
}  // namespace

// Returns 0 when saved, 1 for a missing input file, 2 when the conversion fails, 3 when a value is
// refused and 4 when the file can't be written.
int dvlDcmJpg2Dcm(const QString& jpg, const TValoresDcm& valores, const QString& pagina, int continuacao,
                  const QString& dcmAnterior) {
  if (!QFileInfo::exists(jpg)) return 1;
  if (continuacao != 0 && !QFileInfo::exists(dcmAnterior)) return 1;
  Image2Dcm conversor;
  I2DJpegSource entrada;
  I2DOutputPlugSC saida;
  entrada.setImageFile(OFString(jpg.toLocal8Bit().constData()));
  conversor.setValidityChecking(OFTrue, OFTrue, OFTrue);
  // Patient, study and series data come from the earlier page, which keeps the pages in one
  // series. The table in dvlDcmObjetosValores later overwrites the patient and study values but
  // has no series UID, so that one stays.
  if (continuacao != 0) conversor.setSeriesFrom(OFString(dcmAnterior.toLocal8Bit().constData()));
  DcmDataset* resultado = nullptr;
  E_TransferSyntax sintaxe = EXS_Unknown;
  // The JPEG stream is embedded as it is, so the converter reports in sintaxe the transfer syntax
  // that the save must use.
  OFCondition cond = conversor.convertFirstFrame(&entrada, &saida, 1, resultado, sintaxe);
  if (cond.good()) cond = conversor.updateOffsetTable();
  if (cond.good()) cond = conversor.updateLossyCompressionInfo(&entrada, 1, resultado);
  if (cond.bad() || !resultado) {
    // A step may fail after the dataset was allocated, and nothing else owns it yet.
    delete resultado;
    return 2;
  }
  // OFFalse hands over the dataset without copying it: from here ff deletes it, and resultado
  // stays usable as a plain pointer into ff.
  DcmFileFormat ff(resultado, OFFalse);
  if (!dvlDcmObjetosValores(*resultado, valores) ||
      resultado->putAndInsertString(DCM_InstanceNumber, pagina.toLatin1().constData()).bad())
    return 3;
  return dvlDcmObjetosGrava(ff, dvlDcmObjetosDestino(jpg), sintaxe) ? 0 : 4;
}

int dvlDcmPdf2Dcm(const QString& pdf, const TValoresDcm& valores) {
  QFile f(pdf);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  QByteArray dados = f.readAll();
  if (!dados.startsWith("%PDF")) return 1;
  // Taken before the padding, so a document of 1001 bytes declares 1001 while its stored value has
  // 1002.
  const Uint32 tamanho = static_cast<Uint32>(dados.size());
  // OB values have even length: one NUL pads an odd document.
  if (dados.size() % 2) dados.append('\0');

  DcmFileFormat ff;
  DcmDataset& ds = *ff.getDataset();
  const QString instancia = dvlDcmMakeUID(SITE_INSTANCE_UID_ROOT);
  const QString serie = dvlDcmMakeUID(SITE_SERIES_UID_ROOT);
  const QDateTime agora = QDateTime::currentDateTime();
  bool ok = dvlDcmObjetosValores(ds, valores);
  // Holds its text by value, since entries such as the joined date and time are built on the spot.
  struct Par {
    DcmTagKey tag;
    QString valor;
  };
  const Par fixos[] = {
      {DCM_SOPClassUID, UID_EncapsulatedPDFStorage},
      {DCM_SOPInstanceUID, instancia},
      {DCM_SeriesInstanceUID, serie},
      {DCM_SeriesNumber, "1"},
      {DCM_InstanceNumber, "1"},
      {DCM_StudyID, ""},
      {DCM_AcquisitionDateTime, valores.dataExame + valores.horaExame},
      {DCM_InstanceCreationDate, agora.toString("yyyyMMdd")},
      {DCM_InstanceCreationTime, agora.toString("HHmmss")},
      {DCM_ConversionType, "WSD"},
      {DCM_Manufacturer, ""},
      {DCM_BurnedInAnnotation, "YES"},
      {DCM_DocumentTitle, ""},
      {DCM_MIMETypeOfEncapsulatedDocument, "application/pdf"},
  };
  // Once ok is false the remaining insertions are skipped, and the single test below returns 3.
  for (const Par& p : fixos) ok = ok && ds.putAndInsertString(p.tag, p.valor.toUtf8().constData()).good();
  ok = ok && ds.insertEmptyElement(DCM_ConceptNameCodeSequence).good();
  ok = ok && ds.putAndInsertUint32(DCM_EncapsulatedDocumentLength, tamanho).good();
  ok = ok && ds.putAndInsertUint8Array(DCM_EncapsulatedDocument, reinterpret_cast<const Uint8*>(dados.constData()),
                                       static_cast<unsigned long>(dados.size()))
                 .good();
  if (!ok || instancia.isEmpty() || serie.isEmpty()) return 3;
  return dvlDcmObjetosGrava(ff, dvlDcmObjetosDestino(pdf), EXS_LittleEndianExplicit) ? 0 : 4;
}
