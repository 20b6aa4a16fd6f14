/*
 * Sends the open exam's report to a DICOM server. Executa checks the print selection, server, port
 * and study UID first, then has the pages rendered, hands them to the JPEG or PDF route, and
 * restores the print side and the record position. Both routes write files named after the study
 * UID, wrap them as DICOM objects and store them through Envia. Only a successful store marks the
 * exam as sent. When a whole worklist is being sent, the success message is left out and the exam
 * is closed after the attempt.
 */
#include "EnvioDicom.h"

#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QImageWriter>
#include <QThread>

#include "CommonFolders.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "RegrasWorklist.h"
#include "TErgometria.h"
#include "TPaciente.h"
#include "frmDialogoConfigGerais.h"
#include "frmExamesWorklist.h"
#include "frmProgresso.h"

namespace {
// The worklist form may not exist, so its pointer is tested before the flag.
bool EnvioDicomEnviandoTodos() { return pFrmExamesWorklist && pFrmExamesWorklist->EnviandoTodos; }

// A DS value from the worklist as received, with '.' for the decimal point.
QString EnvioDicomDS(const QString& texto) { return QString(texto).replace(',', '.'); }
}  // namespace

TEnvioDicom::TEnvioDicom(TpDataModuleTolvex& dm, TpFrmDialogoConfigGerais& config, TLadoEnvioDicom& lado)
    : dm_(dm), config_(config), lado_(lado) {}

TValoresDcm TEnvioDicom::ValoresDoExame() const {
  TValoresDcm v;
  v.accessionNumber = pErgometria->GetAccessionNumber();
  v.nomePaciente = pErgometria->GetPatientName();
  v.idPaciente = pPaciente->GetRegistroClinico();
  v.dataNascimento = ParaQDateTime(pPaciente->GetDataNascimento()).toString("yyyyMMdd");
  v.sexo = pPaciente->GetSexo().left(1);
  // DICOM's code for "other", used when no sex is recorded.
  if (v.sexo.isEmpty()) v.sexo = "O";
  v.estatura = pErgometria->GetPatientSize();
  // The worklist's own value wins; the table's height is the fallback, scaled by 0.01 and given
  // two decimals, so 175 becomes "1.75".
  if (v.estatura.isEmpty() || v.estatura == "0")
    v.estatura = QString::number(static_cast<float>(dm_.pTableErgometrias.FieldByName("ESTATURA").AsFloat() * 0.01),
                                 'f', 2);
  // Applied to both sources, because a DICOM decimal string allows only a point.
  v.estatura = EnvioDicomDS(v.estatura);
  v.peso = pErgometria->GetPatientWeight();
  if (v.peso.isEmpty() || v.peso == "0")
    v.peso = QString::number(dm_.pTableErgometrias.FieldByName("PESO").AsFloat(), 'g', 15);
  v.peso = EnvioDicomDS(v.peso);
  v.studyInstanceUID = pErgometria->GetStudyInstanceUID();
  v.modalidade = config_.DCM_MODALITY.isEmpty() ? QString("ECG") : QString::fromLatin1(config_.DCM_MODALITY);
  v.dataExame = ParaQDateTime(pErgometria->GetData()).toString("yyyyMMdd");
  v.horaExame = ParaQDateTime(pErgometria->GetHora()).toString("HHmmss");
  v.solicitante = pErgometria->GetSolicitante();
  v.procedimento = pErgometria->GetProcedimento();
  return v;
}

bool TEnvioDicom::Executa() {
  if (!lado_.SelecaoDeImpressao()) {
    MostraMensagem("Erro: Nada foi selecionado para envio. Verifique as configurações de impressão.", "Tolvex", MB_OK,
                   IconeDialogo::Erro);
    return false;
  }
  // The server settings are read here to check them and again in Envia; the port is converted once
  // and kept in porta_.
  const auto servidor = config_.ServidorDicomEditado(true);
  if (servidor.Servidor.isEmpty() || servidor.Porta.isEmpty()) {
    MostraMensagem("Não foi possível acessar o Servidor de Envio.", "Alerta", MB_OK, IconeDialogo::Informacao);
    return false;
  }
  // A port that is not a whole number raises its conversion error here, before the print
  // centre goes into page-image mode and before any file is made.
  porta_ = StrToInt(servidor.Porta);
  const TValoresDcm v = ValoresDoExame();
  // The UID names the files.
  if (!StudyInstanceUIDValido(v.studyInstanceUID)) {
    MostraMensagem("O Study Instance UID deste item do Worklist não é válido.", "Alerta", MB_OK,
                   IconeDialogo::Informacao);
    return false;
  }
  const QString base = SubpastaDadosVoran("Dicom/Temp") + "/" + v.studyInstanceUID;
  TClientDataSet& registros = dm_.pTableRegistros;
  // The position in the records table is noted before the export and put back by voltaRegistros.
  const int linhaRegistros = registros.RecNo();
  const auto voltaRegistros = [&registros, linhaRegistros] {
    // SetRecNo is skipped when there was no current row or the table now has fewer rows than the
    // noted position.
    if (linhaRegistros > 0 && linhaRegistros <= registros.RecordCount()) registros.SetRecNo(linhaRegistros);
  };
  // Status 2 marks an exam already sent; any answer but Yes leaves without sending.
  if (pErgometria->GetStatusExame() == 2 &&
      MostraMensagem("Este Exame já foi exportado.\nDeseja realizar a exportação novamente?", "Atenção", MB_YESNO,
                     IconeDialogo::Aviso) != IDYES) {
    voltaRegistros();
    return false;
  }
  // Pending changes are saved before the pages are rendered.
  if (lado_.SalvarHabilitado()) lado_.Salvar();
  lado_.EntregaGraficosConsole();
  if (registros.IsEmpty()) return false;

  TpFrmProgresso progresso;
  // Points to a local object, so EnviaJpeg and EnviaPdf may run only between here and the reset to
  // nullptr below.
  progresso_ = &progresso;
  progresso.MostrarProgresso(0, "Iniciando...");
  progresso.show();
  progresso.MostrarProgresso(20, "Criando Imagens...");
  // The pages sent hold the results of the exam's current maximum and threshold values.
  lado_.CalculaIndicesDerivados();
  TPaginasExportacao paginas;
  // A print that succeeds with no pages counts as a failure, so an empty report is never sent or
  // marked.
  bool ok = lado_.ImprimePaginas("Prova Tolvex Voran - " + pPaciente->GetNome(), paginas) && paginas.Quantidade > 0;
  // Asked only after a failed print, to tell a cancel from an error when the messages are chosen
  // below.
  const bool cancelado = !ok && lado_.ImpressaoCancelada();
  // The first entry of the image type box selects JPEG, any other PDF.
  if (ok) ok = config_.pComboBoxTipoDeImagemDicom->currentIndex() == 0 ? EnviaJpeg(paginas, v, base)
                                                                          : EnviaPdf(paginas, v, base);
  // The pages can be read only until this call, so it has to follow the whole conversion and send.
  lado_.VoltaModoImpressora();
  progresso.MostrarProgresso(100, "Processo Finalizado...");
  if (PausaFinalMs > 0) QThread::msleep(static_cast<unsigned long>(PausaFinalMs));
  progresso.close();
  progresso_ = nullptr;
  voltaRegistros();

  if (ok) {
    TClientDataSet& dicom = dm_.pTableDICOMData;
    // The status changes only after the store succeeded, between Edit and Post, and the Salvar
    // that follows is unconditional, unlike the one before the export.
    dicom.Edit();
    pErgometria->SetStatusExame(2);
    dicom.Post();
    lado_.Salvar();
    if (!EnvioDicomEnviandoTodos())
      MostraMensagem("As imagens foram exportadas com sucesso.", "Tolvex Voran", MB_OK, IconeDialogo::Informacao);
    if (lado_.FecharHabilitado() || EnvioDicomEnviandoTodos()) lado_.Fechar();
    return true;
  }
  // In a worklist send the exam is closed even after a failure or cancel; the error message below
  // still appears for a failure.
  if (EnvioDicomEnviandoTodos()) lado_.Fechar();
  // A send the user cancelled is not a failure to report.
  if (cancelado) return false;
  MostraMensagem(
      "Erro: As imagens não foram exportadas. Verifique suas configurações do módulo DICOM ou entre em contato com o "
      "administrador do sistema.",
      "Tolvex Voran", MB_OK, IconeDialogo::Erro);
  return false;
}

bool TEnvioDicom::Envia(const QStringList& arquivos) {
  const auto s = config_.ServidorDicomEditado(true);
  // Uses porta_, so Executa must have converted the port first. The send routine reports success
  // as 0.
  return dvlDcmSendFile(arquivos, s.Servidor, porta_, s.LocalAE, s.CalledAE) == 0;
}

bool TEnvioDicom::EnviaJpeg(const TPaginasExportacao& paginas, const TValoresDcm& v, const QString& base) {
  const int n = paginas.Quantidade;
  bool ok = true;
  QStringList jpegs, dicoms;
  for (int i = 0; i < n; ++i) {
    // With 4 pages the bar shows 0, 25, 50 and 75.
    progresso_->MostrarProgresso(i * 100 / n, "Criando imagens DICOM...");
    const QString jpg = base + "_" + QString::number(i) + ".jpg";
    const QString dcm = base + "_" + QString::number(i) + ".dcm";
    jpegs << jpg;
    dicoms << dcm;
    QImageWriter escritor(jpg, "jpeg");
    escritor.setQuality(90);
    escritor.setOptimizedWrite(false);
    escritor.setProgressiveScanWrite(false);
    // Instance numbers start at 1. Each page after the first is also given the previous page's
    // DICOM file, so the pages must be converted in order.
    if (!escritor.write(paginas.Pagina(i)) ||
        dvlDcmJpg2Dcm(jpg, v, QString::number(i + 1), i == 0 ? 0 : 1, i == 0 ? QString() : dicoms[i - 1]) != 0)
      ok = false;
  }
  progresso_->MostrarProgresso(50, "Enviando Imagens...");
  if (ok) ok = Envia(dicoms);
  // Runs after the send attempt whatever its result, as the send reads these files.
  if (config_.pCheckBoxApagaArquivos->isChecked())
    for (const QString& arquivo : dicoms + jpegs) QFile::remove(arquivo);
  return ok;
}

bool TEnvioDicom::EnviaPdf(const TPaginasExportacao& paginas, const TValoresDcm& v, const QString& base) {
  progresso_->MostrarProgresso(30, "Criando arquivos PDF...");
  bool ok = ExportaPDF(paginas, base);
  progresso_->MostrarProgresso(40, "Criando arquivos DICOM...");
  // The converter receives only the PDF's path; the object is then sent from the same base name
  // with .dcm.
  if (ok) ok = dvlDcmPdf2Dcm(base + ".pdf", v) == 0;
  progresso_->MostrarProgresso(50, "Enviando Imagens...");
  if (ok) ok = Envia({base + ".dcm"});
  if (config_.pCheckBoxApagaArquivos->isChecked()) {
    // These page pictures were written by ExportaPDF. Removing a file that was never made merely
    // returns false, so a failed export can be cleaned up the same way.
    for (int i = 0; i < paginas.Quantidade; ++i) QFile::remove(base + "_" + QString::number(i) + ".tif");
    QFile::remove(base + ".dcm");
    QFile::remove(base + ".pdf");
  }
  return ok;
}
