/*
 * Keeps a tree of phrase groups in memory in step with the rows of a client dataset. The edits
 * check indexes and names first, change the rows inside Protegido or EmTransacao, and touch
 * grupos_ only after that reports success, so a refused write leaves the tree as it was. A group
 * without phrases is represented by a placeholder row whose MNEMONICO is empty; creating, deleting
 * and moving phrases reuse, restore or remove that row as needed.
 */
#include "ArvoreFrases.h"

#include <algorithm>
#include <utility>

#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EDatabaseError.h"

TArvoreFrases::TArvoreFrases(TpDataModuleTolvex& dm, QString unidade)
    : dm_(dm), unidade_(std::move(unidade)) {}

TClientDataSet& TArvoreFrases::Frases() const { return dm_.pTableFrases; }

void TArvoreFrases::AtivaFiltro() {
  Protegido(__LINE__, [this] {
    Frases().SetFilter("SUPERGRUPO = 'Laudo'");
    Frases().SetFiltered(true);
    Frases().Tag = TagLaudo;
  });
}

// Searches only the loaded tree, with an exact comparison; callers pair it with ExisteGrupo, which
// asks the rows.
int TArvoreFrases::IndiceGrupo(const QString& nome) const {
  for (int i = 0; i < grupos_.size(); ++i)
    if (grupos_[i].Nome == nome) return i;
  return -1;
}

// The clone has its own position and filter, so it also finds rows the filter hides and leaves the
// current row of Frases() where it was.
bool TArvoreFrases::ExisteLinha(const QString& grupo, const QString& mnemonico) const {
  TClientDataSet todas;
  todas.CloneCursor(Frases());
  todas.SetFiltered(false);
  return todas.Locate({"GRUPO", "MNEMONICO"}, {grupo, mnemonico});
}

bool TArvoreFrases::ExisteGrupo(const QString& grupo) const {
  TClientDataSet todas;
  todas.CloneCursor(Frases());
  todas.SetFiltered(false);
  return todas.Locate("GRUPO", grupo);
}

// Moves the current row of Frases(), which the callers then edit or delete. An empty mnemonico
// finds a group's placeholder row.
bool TArvoreFrases::Localiza(const QString& grupo, const QString& mnemonico) {
  Frases().First();
  return Frases().Locate({"GRUPO", "MNEMONICO"}, {grupo, mnemonico});
}

// Turns exceptions into a false result: EAbort ends the steps silently, other standard exceptions
// are shown with the caller's line number.
bool TArvoreFrases::Protegido(int linha, const std::function<void()>& passos) {
  try {
    passos();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& erro) {
    dm_.MostraErroBD(erro, &Frases(), unidade_, linha);
    return false;
  }
}

// Runs the steps against the dataset's pending changes, then sends them to the database in one
// transaction. Use it where several rows must change together; a single-row edit only needs
// Protegido.
bool TArvoreFrases::EmTransacao(int linha, const std::function<void()>& passos) {
  TClientDataSet& frases = Frases();
  TSQLConnection& conexao = *dm_.pDatabaseTolvex;
  // The rows are written together at the end, not one by one as the data module does.
  const auto depoisPost = std::exchange(frases.AfterPost, nullptr);
  const auto depoisCancel = std::exchange(frases.AfterCancel, nullptr);
  const auto depoisDelete = std::exchange(frases.AfterDelete, nullptr);
  const bool ok = Protegido(linha, [&] {
    try {
      passos();
      conexao.StartTransaction();
      frases.ApplyUpdates(0);
      conexao.Commit();
    } catch (...) {
      // The steps run before StartTransaction, so a failure among them has no transaction to roll
      // back.
      if (conexao.InTransaction()) conexao.Rollback();
      // Drops the pending row changes too, so the dataset does not keep what the database refused;
      // the rethrow lets Protegido report the error.
      frases.CancelUpdates();
      throw;
    }
  });
  // Protegido has turned a failure into false by now, so the handlers return after success and
  // failure alike.
  frases.AfterPost = depoisPost;
  frases.AfterCancel = depoisCancel;
  frases.AfterDelete = depoisDelete;
  return ok;
}

// An empty mnemonico makes the placeholder row of a group without phrases.
void TArvoreFrases::Anexa(const QString& grupo, const QString& mnemonico) {
  Frases().Append();
  Frases().FieldByName("GRUPO").SetAsString(grupo);
  Frases().FieldByName("MNEMONICO").SetAsString(mnemonico);
  Frases().Post();
}

void TArvoreFrases::Carrega() {
  grupos_.clear();
  TClientDataSet& frases = Frases();
  // Rows are gathered here first, so a read that fails halfway leaves the tree empty instead of
  // partly filled.
  QVector<TGrupoFrases> lidos;
  if (!Protegido(__LINE__, [&] {
        for (frases.First(); !frases.Eof(); frases.Next()) {
          const QString grupo = frases.FieldByName("GRUPO").AsString();
          const QString mnemonico = frases.FieldByName("MNEMONICO").AsString();
          // A group's rows need not be adjacent: rows (A, x), (B, empty), (A, y) give A with x and
          // y, then B with no phrases.
          auto it = std::find_if(lidos.begin(), lidos.end(),
                                 [&](const TGrupoFrases& g) { return g.Nome == grupo; });
          if (it == lidos.end()) {
            lidos.append({grupo, {}});
            it = lidos.end() - 1;
          }
          if (!mnemonico.isEmpty()) it->Frases << mnemonico;
        }
      }))
    return;
  // With no rows there is still one group to show; CriaGrupo adds it to the tree and notifies, so
  // nothing is left to do here.
  if (lidos.isEmpty()) {
    CriaGrupo();
    return;
  }
  // Groups go in one at a time, so at each AoCriarNoGrupo call the new group is the last in
  // grupos_.
  for (const TGrupoFrases& grupo : lidos) {
    grupos_.append(grupo);
    if (AoCriarNoGrupo) AoCriarNoGrupo();
  }
}

// Takes the lowest free number: with Grupo1 and Grupo3 present, the new group is Grupo2. Returns
// its index in the tree, or -1 when the row could not be written.
int TArvoreFrases::CriaGrupo() {
  int n = 1;
  // Captures n by reference, so each call gives the name for the current number.
  const auto nome = [&n] { return "Grupo" + QString::number(n); };
  while (IndiceGrupo(nome()) >= 0 || ExisteGrupo(nome())) ++n;
  if (!Protegido(__LINE__, [&] { Anexa(nome(), QString()); })) return -1;
  grupos_.append({nome(), {}});
  if (AoCriarNoGrupo) AoCriarNoGrupo();
  return static_cast<int>(grupos_.size()) - 1;
}

// Numbers phrases within their group: after Frase1 and Frase2 comes Frase3, returned as index 2.
// Returns -1 for a bad index or a failed write.
int TArvoreFrases::CriaFrase(int grupo) {
  if (grupo < 0 || grupo >= grupos_.size()) return -1;
  TGrupoFrases& g = grupos_[grupo];
  int n = 1;
  const auto nome = [&n] { return "Frase" + QString::number(n); };
  while (g.Frases.contains(nome()) || ExisteLinha(g.Nome, nome())) ++n;
  const bool ok = Protegido(__LINE__, [&] {
    // The first phrase of a group takes over its placeholder row.
    if (g.Frases.isEmpty() && Localiza(g.Nome, QString())) {
      Frases().Edit();
      Frases().FieldByName("MNEMONICO").SetAsString(nome());
      Frases().Post();
    } else {
      Anexa(g.Nome, nome());
    }
  });
  if (!ok) return -1;
  g.Frases << nome();
  return static_cast<int>(g.Frases.size()) - 1;
}

bool TArvoreFrases::RenomeiaFrase(int grupo, int frase, const QString& nome) {
  if (grupo < 0 || grupo >= grupos_.size() || frase < 0 || frase >= grupos_[grupo].Frases.size())
    return false;
  if (nome.isEmpty()) return false;
  TGrupoFrases& g = grupos_[grupo];
  // The phrase's own name is in this list too, so renaming it to the name it already has is
  // refused as a duplicate.
  if (g.Frases.contains(nome) || ExisteLinha(g.Nome, nome)) {
    MostraMensagem("Já existe uma Frase com o nome " + nome + " neste Grupo de Frases.", "Atenção!");
    return false;
  }
  // Makes the phrase's row current, which the Edit below relies on.
  if (!LocalizaFrase(grupo, frase)) return false;
  const bool ok = Protegido(__LINE__, [&] {
    Frases().Edit();
    Frases().FieldByName("MNEMONICO").SetAsString(nome);
    Frases().Post();
  });
  if (!ok) return false;
  g.Frases[frase] = nome;
  return true;
}

bool TArvoreFrases::RenomeiaGrupo(int grupo, const QString& nome) {
  if (grupo < 0 || grupo >= grupos_.size() || nome.isEmpty()) return false;
  if (IndiceGrupo(nome) >= 0 || ExisteGrupo(nome)) {
    MostraMensagem("Já existe um Grupo de Frases com o nome " + nome, "Advertência!");
    return false;
  }
  const QString antigo = grupos_[grupo].Nome;
  // Each phrase has its own row carrying the group name, so all of them change in one transaction
  // or none does.
  const bool ok = EmTransacao(__LINE__, [&] {
    // The group's rows are taken first, so each is renamed once.
    QStringList mnemonicos;
    TClientDataSet& frases = Frases();
    // A group without phrases yields one empty mnemonic here, so its placeholder row is renamed as
    // well.
    for (frases.First(); !frases.Eof(); frases.Next())
      if (frases.FieldByName("GRUPO").AsString() == antigo)
        mnemonicos << frases.FieldByName("MNEMONICO").AsString();
    for (const QString& mnemonico : mnemonicos) {
      // Each row is searched for again by its old group name, since the edits before it may have
      // moved the current row.
      if (!Localiza(antigo, mnemonico)) continue;
      frases.Edit();
      frases.FieldByName("GRUPO").SetAsString(nome);
      frases.Post();
    }
  });
  if (!ok) return false;
  grupos_[grupo].Nome = nome;
  return true;
}

bool TArvoreFrases::ApagaFrase(int grupo, int frase) {
  if (grupo < 0 || grupo >= grupos_.size() || frase < 0 || frase >= grupos_[grupo].Frases.size())
    return false;
  TGrupoFrases& g = grupos_[grupo];
  const QString nome = g.Frases[frase];
  const QString pergunta = "A Frase " + nome + " está prestes a ser Excluída.\nUma vez Excluída," +
                           " não poderá mais ser utilizada.\n" + "Confirma a Exclusão da Frase " + nome +
                           " ?";
  if (MostraMensagem(pergunta, "Confirmar Exclusão de Frase", MB_YESNO, IconeDialogo::Pergunta, IDNO) !=
      IDYES)
    return false;
  const bool ok = Protegido(__LINE__, [&] {
    if (!LocalizaFrase(grupo, frase)) return;
    if (g.Frases.size() == 1) {
      // The group stays, with its placeholder row.
      Frases().Edit();
      // Emptying the last phrase's row instead of deleting it keeps the group in the table, so the
      // next Carrega still finds it.
      Frases().FieldByName("MNEMONICO").SetAsString(QString());
      Frases().FieldByName("TEXTO").Clear();
      Frases().Post();
    } else {
      Frases().Delete();
    }
  });
  if (!ok) return false;
  g.Frases.removeAt(frase);
  return true;
}

bool TArvoreFrases::ApagaGrupo(int grupo) {
  if (grupo < 0 || grupo >= grupos_.size()) return false;
  const QString nome = grupos_[grupo].Nome;
  // Only a group without phrases may go, so the row deleted below is expected to be its
  // placeholder.
  if (!grupos_[grupo].Frases.isEmpty()) {
    MostraMensagem("O Grupo " + nome + " possui Frases.\n", "Atenção");
    return false;
  }
  // Tells a missing row from an error; either way the group stays in the tree.
  bool achou = false;
  const bool ok = Protegido(__LINE__, [&] {
    Frases().First();
    achou = Frases().Locate("GRUPO", nome);
    if (achou) Frases().Delete();
  });
  if (!ok || !achou) return false;
  grupos_.removeAt(grupo);
  return true;
}

// Returns the phrase's index in the target group, where it goes last: moved to a group holding two
// phrases, it gets index 2. Returns -1 when nothing moved.
int TArvoreFrases::MoveFrase(int grupo, int frase, int grupoAlvo) {
  if (grupo < 0 || grupo >= grupos_.size() || frase < 0 || frase >= grupos_[grupo].Frases.size()) return -1;
  if (grupoAlvo < 0 || grupoAlvo >= grupos_.size()) return -1;
  if (!LocalizaFrase(grupo, frase)) return -1;
  TGrupoFrases& origem = grupos_[grupo];
  TGrupoFrases& alvo = grupos_[grupoAlvo];
  const QString nome = origem.Frases[frase];
  // This also refuses a move to the phrase's own group, where its name is already present.
  if (alvo.Frases.contains(nome) || ExisteLinha(alvo.Nome, nome)) {
    MostraMensagem("Já existe uma Frase com o nome " + nome + " no Grupo " + alvo.Nome, "Atenção!");
    return -1;
  }
  const bool ok = EmTransacao(__LINE__, [&] {
    TClientDataSet& frases = Frases();
    // The arriving phrase makes an empty target's placeholder needless.
    if (alvo.Frases.isEmpty() && Localiza(alvo.Nome, QString())) frases.Delete();
    // Throwing here makes EmTransacao cancel the placeholder deletion above as well.
    if (!Localiza(origem.Nome, nome)) throw EDatabaseError("Frase " + nome + " não encontrada");
    frases.Edit();
    frases.FieldByName("GRUPO").SetAsString(alvo.Nome);
    frases.Post();
    // When the last phrase leaves, the source group gets a placeholder row so that it stays in the
    // table.
    if (origem.Frases.size() == 1) Anexa(origem.Nome, QString());
  });
  if (!ok) return -1;
  origem.Frases.removeAt(frase);
  alvo.Frases << nome;
  return static_cast<int>(alvo.Frases.size()) - 1;
}

// Besides answering, it leaves Frases() on the phrase's row for the caller to change. A bad index,
// a missing row and a database error all give false.
bool TArvoreFrases::LocalizaFrase(int grupo, int frase) {
  if (grupo < 0 || grupo >= grupos_.size() || frase < 0 || frase >= grupos_[grupo].Frases.size())
    return false;
  bool achou = false;
  Protegido(__LINE__, [&] { achou = Localiza(grupos_[grupo].Nome, grupos_[grupo].Frases[frase]); });
  return achou;
}
