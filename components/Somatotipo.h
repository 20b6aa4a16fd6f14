#pragma once

#include <QObject>
#include <functional>

// Heath-Carter anthropometric somatotype: endomorphy, mesomorphy and ectomorphy from
// skinfolds, breadths, girths, height and weight, and the somatochart coordinates.
class TSomatotipo : public QObject {
 public:
  using TNotifyEvent = std::function<void(TSomatotipo* sender)>;

  explicit TSomatotipo(QObject* owner = nullptr);
  ~TSomatotipo() override;

  float DobraTriceps_mm() const { return dobraTriceps_; }
  float DobraSubescapular_mm() const { return dobraSubescapular_; }
  float DobraSupraespinhale_mm() const { return dobraSupraespinhale_; }
  float DobraPerna_mm() const { return dobraPerna_; }
  float DiametroUmero_cm() const { return diametroUmero_; }
  float DiametroFemur_cm() const { return diametroFemur_; }
  float PerimetroBraco_cm() const { return perimetroBraco_; }
  float PerimetroPerna_cm() const { return perimetroPerna_; }
  float Altura_cm() const { return altura_; }
  float Peso_kg() const { return peso_; }

  void AjustaDobraTriceps(float v);
  void AjustaDobraSubescapular(float v);
  void AjustaDobraSupraespinhale(float v);
  void AjustaDobraPerna(float v);
  void AjustaDiametroUmero(float v);
  void AjustaDiametroFemur(float v);
  void AjustaPerimetroBraco(float v);
  void AjustaPerimetroPerna(float v);
  void AjustaAltura(float v);
  void AjustaPeso(float v);

  bool CalculoAutomatico = true;
  TNotifyEvent OnParametroEndomorfiaAlterado, OnParametroMesomorfiaAlterado, OnParametroEctomorfiaAlterado;
  TNotifyEvent OnEndomorfiaAlterada, OnMesomorfiaAlterada, OnEctomorfiaAlterada;

  float CalcularEndomorfia();
  float CalcularMesomorfia();
  float CalcularEctomorfia();
  void CalculaCoordSomatocarta();
  // Somatochart coordinates as last computed.
  float SomatocartaX() const { return x_; }
  float SomatocartaY() const { return y_; }

 protected:
  virtual void ParametroEndomorfiaAlterado();
  virtual void ParametroMesomorfiaAlterado();
  virtual void ParametroEctomorfiaAlterado();
  virtual void EndomorfiaAlterada();
  virtual void MesomorfiaAlterada();
  virtual void EctomorfiaAlterada();

 private:
  enum Componente { Endo = 1, Meso = 2, Ecto = 4 };
  void Ajusta(float& campo, float v, int componentes);

  float dobraTriceps_ = 0, dobraSubescapular_ = 0, dobraSupraespinhale_ = 0, dobraPerna_ = 0;
  float diametroUmero_ = 0, diametroFemur_ = 0, perimetroBraco_ = 0, perimetroPerna_ = 0;
  float altura_ = 0, peso_ = 0;
  float endomorfia_ = 0, mesomorfia_ = 0, ectomorfia_ = 0, x_ = 0, y_ = 0;
  bool recalculaEndo_ = false, recalculaMeso_ = false, recalculaEcto_ = false;
};
