/*
 * Acts as the client side of three DICOM network services (connection test, worklist query and
 * file storage) and makes new UIDs. Each service call builds its own DcmSCU, adds the presentation
 * contexts it needs, opens the association through one shared helper, sends its requests and
 * closes through another helper. Contexts must be added before connecting, because negotiation
 * proposes just what was registered by then. The network time-outs are the only state shared
 * between calls. Worklist answers pass through a character-set step before their texts become
 * QString.
 */
#include "DvlDcm.h"

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scu.h>

#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <memory>

namespace {
constexpr int DvlDcmTamanhoMaximoUID = 64;

// Each value is atomic on its own, not the three as a group: a read during a change can mix old
// and new time-outs.
std::atomic<int> dvlDcmTempoConexao{10}, dvlDcmTempoAssociacao{30}, dvlDcmTempoDimse{30};

// Characters outside Latin-1 do not survive this conversion, so it suits AE titles and host names
// rather than patient texts.
OFString dvlDcmLatin1(const QString& texto) { return OFString(texto.toLatin1().constData()); }

// Configures the SCU and opens the association; false when the peer cannot be reached.
bool dvlDcmConecta(DcmSCU& scu, const QString& servidor, int porta, const QString& aeLocal,
                   const QString& aeChamado) {
  // The range is checked before the cast to Uint16 below, which would otherwise turn 65537 into
  // port 1.
  if (servidor.isEmpty() || porta <= 0 || porta > 65535) return false;
  // Read once per association, so new time-outs affect later connections and not one already open.
  const TTemposDcm t = dvlDcmTempos();
  scu.setAETitle(dvlDcmLatin1(aeLocal));
  scu.setPeerHostName(dvlDcmLatin1(servidor));
  scu.setPeerPort(static_cast<Uint16>(porta));
  scu.setPeerAETitle(dvlDcmLatin1(aeChamado));
  scu.setConnectionTimeout(t.conexao);
  scu.setACSETimeout(static_cast<Uint32>(t.associacao));
  scu.setDIMSETimeout(static_cast<Uint32>(t.dimse));
  // The DIMSE time-out counts only in non-blocking mode; in blocking mode a silent peer would hold
  // the call indefinitely.
  scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
  if (scu.initNetwork().bad()) return false;
  return scu.negotiateAssociation().good();
}

// An orderly release follows success; after a failure the exchange may be half done, so the
// association is aborted instead.
void dvlDcmEncerra(DcmSCU& scu, bool ok) {
  if (!scu.isConnected()) return;
  if (ok)
    scu.releaseAssociation();
  else
    scu.abortAssociation();
}

// Decoder of the texts of an answer: UTF-8 once its set was converted, Latin-1 for an answer
// without a Specific Character Set.
QString dvlDcmDecodifica(const OFString& bytes, bool utf8) {
  const QByteArray b(bytes.c_str(), static_cast<qsizetype>(bytes.length()));
  return utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b);
}

// Converts the texts of an answer that names its Specific Character Set to UTF-8 through DCMTK's
// character-set conversion; false when that set cannot be converted.
bool dvlDcmConverteUtf8(DcmItem& item, bool& utf8) {
  OFString conjunto;
  // All values of the attribute are read, so a set whose first value is empty but whose second is
  // not still counts as named.
  utf8 = item.findAndGetOFStringArray(DCM_SpecificCharacterSet, conjunto).good() && !conjunto.empty();
  return !utf8 || item.convertToUTF8().good();
}

QString dvlDcmTexto(DcmItem* item, const DcmTagKey& tag, bool utf8) {
  OFString valor;
  // A null item or a missing attribute gives an empty text, which lets the caller read steps that
  // do not exist.
  if (!item || item->findAndGetOFStringArray(tag, valor).bad()) return {};
  return dvlDcmDecodifica(valor, utf8);
}

// The items of one answer whose texts are in UTF-8 (utf8) or Latin-1: one per scheduled procedure step.
void dvlDcmLeItens(DcmDataset& ds, bool utf8, QList<TItemWorklist>& lidos) {
  // Patient and request fields are read once and copied into the item of each step.
  TItemWorklist base;
  base[cwNome] = dvlDcmTexto(&ds, DCM_PatientName, utf8);
  base[cwSexo] = dvlDcmTexto(&ds, DCM_PatientSex, utf8);
  base[cwDataNascimento] = dvlDcmTexto(&ds, DCM_PatientBirthDate, utf8);
  base[cwStudyInstanceUID] = dvlDcmTexto(&ds, DCM_StudyInstanceUID, utf8);
  base[cwRegistroClinico] = dvlDcmTexto(&ds, DCM_PatientID, utf8);
  base[cwAccessionNumber] = dvlDcmTexto(&ds, DCM_AccessionNumber, utf8);
  base[cwEstatura] = dvlDcmTexto(&ds, DCM_PatientSize, utf8);
  base[cwPeso] = dvlDcmTexto(&ds, DCM_PatientWeight, utf8);
  base[cwSolicitante] = dvlDcmTexto(&ds, DCM_RequestingPhysician, utf8);
  base[cwProcedimento] = dvlDcmTexto(&ds, DCM_RequestedProcedureDescription, utf8);
  // One item per scheduled procedure step.
  DcmSequenceOfItems* seq = nullptr;
  const unsigned long passos =
      ds.findAndGetSequence(DCM_ScheduledProcedureStepSequence, seq).good() && seq ? seq->card() : 0;
  // Runs at least once: an answer with no steps still yields one item, with modality, start date
  // and start time empty. With three steps it yields three items sharing the base fields.
  for (unsigned long p = 0; p < qMax(passos, 1UL); ++p) {
    TItemWorklist item = base;
    DcmItem* sps = p < passos ? seq->getItem(p) : nullptr;
    item[cwModalidade] = dvlDcmTexto(sps, DCM_Modality, utf8);
    item[cwDataInicio] = dvlDcmTexto(sps, DCM_ScheduledProcedureStepStartDate, utf8);
    item[cwHoraInicio] = dvlDcmTexto(sps, DCM_ScheduledProcedureStepStartTime, utf8);
    lidos.push_back(item);
  }
}
}  // namespace

QString dvlDcmMakeUID(const QByteArray& prefixo) {
  // Room left after the prefix and a dot: a 20-character prefix leaves 43 digits. A prefix of 47
  // leaves 16 and is accepted; one of 48 leaves 15 and gives an empty result.
  const int livre = DvlDcmTamanhoMaximoUID - static_cast<int>(prefixo.size()) - 1;
  if (livre < 16) return {};
  char uid[100];
  dcmGenerateUniqueIdentifier(uid, prefixo.constData());
  const QString texto = QString::fromLatin1(uid);
  // The generator cuts what does not fit in 64 characters, counter first, so a
  // long prefix would repeat UIDs; then the unique part is random digits.
  if (texto.size() < DvlDcmTamanhoMaximoUID) return texto;
  // The first digit is 1 to 9 because a UID component may not start with zero. Digits are added up
  // to the free room, so the result has exactly 64 characters, such as 20 + 1 + 43.
  QString digitos = QString::number(QRandomGenerator::system()->bounded(1, 10));
  while (digitos.size() < livre) digitos += QString::number(QRandomGenerator::system()->bounded(10));
  return QString::fromLatin1(prefixo) + "." + digitos;
}

void dvlDcmDefineTempos(const TTemposDcm& tempos) {
  dvlDcmTempoConexao = tempos.conexao;
  dvlDcmTempoAssociacao = tempos.associacao;
  dvlDcmTempoDimse = tempos.dimse;
}

TTemposDcm dvlDcmTempos() { return {dvlDcmTempoConexao, dvlDcmTempoAssociacao, dvlDcmTempoDimse}; }

int dvlDcmEchoServer(const QString& servidor, int porta, const QString& aeLocal, const QString& aeChamado) {
  DcmSCU scu;
  OFList<OFString> sintaxes;
  sintaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
  sintaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
  scu.addPresentationContext(UID_VerificationSOPClass, sintaxes);
  if (!dvlDcmConecta(scu, servidor, porta, aeLocal, aeChamado)) return 1;
  // Context 0 lets DcmSCU look up the accepted verification context itself.
  const bool ok = scu.sendECHORequest(0).good();
  dvlDcmEncerra(scu, ok);
  return ok ? 0 : 2;
}

int dvlDcmWorklist(QList<TItemWorklist>& itens, const QString& servidor, int porta, const QString& aeLocal,
                   const QString& aeChamado, const QString& modalidade, const QString& data,
                   const QString& accessionNumber, QStringList* recusados) {
  // Cleared before anything can fail, so no early return leaves results of a previous query.
  itens.clear();
  if (recusados) recusados->clear();
  DcmSCU scu;
  OFList<OFString> sintaxes;
  sintaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
  sintaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
  scu.addPresentationContext(UID_FINDModalityWorklistInformationModel, sintaxes);
  if (!dvlDcmConecta(scu, servidor, porta, aeLocal, aeChamado)) return 1;

  // Matching keys go out as UTF-8; the answers come in their own set.
  DcmDataset chaves;
  chaves.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
  chaves.putAndInsertString(DCM_AccessionNumber, accessionNumber.toUtf8().constData());
  // Empty elements match anything and ask the server to return these attributes.
  for (const DcmTagKey& tag : {DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_PatientSize,
                               DCM_PatientWeight, DCM_StudyInstanceUID, DCM_RequestingPhysician,
                               DCM_RequestedProcedureDescription})
    chaves.insertEmptyElement(tag);
  DcmItem* passo = nullptr;
  chaves.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, passo);
  if (!passo) {
    dvlDcmEncerra(scu, false);
    return 3;
  }
  // Modality and start date belong to the scheduled step, so they are matched inside the sequence
  // item and not at the top level.
  passo->putAndInsertString(DCM_Modality, modalidade.toUtf8().constData());
  passo->putAndInsertString(DCM_ScheduledProcedureStepStartDate, data.toLatin1().constData());
  passo->insertEmptyElement(DCM_ScheduledProcedureStepStartTime);

  const T_ASC_PresentationContextID id = scu.findPresentationContextID(UID_FINDModalityWorklistInformationModel, "");
  OFList<QRResponse*> respostas;
  // When the peer accepted no worklist context the id is 0; an error condition is made up so that
  // this case takes the common failure path below.
  const OFCondition cond = id == 0 ? OFCondition(EC_IllegalCall) : scu.sendFINDRequest(id, &chaves, &respostas);
  // The last response must carry the final success status; a query that ended any other way is a
  // failure even if matches arrived before.
  bool ok = cond.good() && !respostas.empty() && respostas.back()->m_status == STATUS_Success;
  QList<TItemWorklist> lidos;
  QStringList naoConvertidos;
  // Runs on failure too, since each response has to be deleted here.
  for (QRResponse* r : respostas) {
    bool utf8 = false;
    if (ok && r->m_dataset && DICOM_PENDING_STATUS(r->m_status)) {
      if (dvlDcmConverteUtf8(*r->m_dataset, utf8))
        dvlDcmLeItens(*r->m_dataset, utf8, lidos);
      else
        naoConvertidos << dvlDcmTexto(r->m_dataset, DCM_AccessionNumber, false);
    }
    delete r;
  }
  dvlDcmEncerra(scu, ok);
  if (!ok) return 2;
  // Handed over only after complete success, so the caller never sees a partial list.
  itens = lidos;
  if (recusados) *recusados = naoConvertidos;
  return 0;
}

int dvlDcmSendFile(const QStringList& arquivos, const QString& servidor, int porta, const QString& aeLocal,
                   const QString& aeChamado) {
  if (arquivos.isEmpty()) return 1;
  // One presentation context per SOP class and transfer syntax of the files.
  struct Arquivo {
    QString caminho;
    OFString classe, sintaxe;
  };
  QList<Arquivo> lista;
  QSet<QByteArray> contextos;
  DcmSCU scu;
  for (const QString& caminho : arquivos) {
    DcmFileFormat ff;
    // Only the meta header is read, enough to learn class and transfer syntax without loading
    // pixel data. An unreadable file ends the call before any connection is made.
    if (ff.loadFile(OFFilename(caminho.toLocal8Bit().constData()), EXS_Unknown, EGL_noChange,
                    DCM_MaxReadLength, ERM_metaOnly)
            .bad())
      return 1;
    Arquivo a{caminho, {}, {}};
    ff.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, a.classe);
    ff.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, a.sintaxe);
    if (a.classe.empty() || a.sintaxe.empty()) return 1;
    // Ten files of the same class and syntax register a single context; a second syntax of that
    // class adds another.
    const QByteArray chave = QByteArray(a.classe.c_str()) + '|' + a.sintaxe.c_str();
    if (!contextos.contains(chave)) {
      contextos.insert(chave);
      OFList<OFString> sintaxes;
      sintaxes.push_back(a.sintaxe);
      // With one syntax per context, the peer accepts or refuses exactly that pair and cannot
      // choose a syntax the file is not in.
      scu.addPresentationContext(a.classe, sintaxes);
    }
    lista.push_back(a);
  }
  if (!dvlDcmConecta(scu, servidor, porta, aeLocal, aeChamado)) return 2;
  bool ok = true;
  for (const Arquivo& a : lista) {
    const T_ASC_PresentationContextID id = scu.findPresentationContextID(a.classe, a.sintaxe);
    // Starts as a value that is neither success nor warning. For the mask below, 0xB007 gives
    // 0xB000 and passes, while 0xA700 gives 0xA000 and stops the sending.
    Uint16 status = 0xFFFF;
    // Warnings (0xB...) mean the object was stored.
    if (id == 0 || scu.sendSTORERequest(id, OFFilename(a.caminho.toLocal8Bit().constData()), nullptr, status).bad() ||
        (status != STATUS_Success && (status & 0xF000) != 0xB000)) {
      ok = false;
      break;
    }
  }
  // Sending stops at the first failure, but files stored before it are not undone at the peer; the
  // result does not tell how many went through.
  dvlDcmEncerra(scu, ok);
  return ok ? 0 : 3;
}
