/* form_division.h -- the « Division pas à pas » window: the long division behind a result */
#ifndef VORELK_WINDOW_FORM_DIVISION_H
#define VORELK_WINDOW_FORM_DIVISION_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/generators.h"
#include "forms/background.h"
#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/picture.h"
#include "window/analysis_page.h"
#include "window/division_session.h"
#include "window/register_page.h"

// Shows the division the main window's remainder comes from, step by step,
// what a receiver makes of the frame, the shift register that divides as
// hardware does, and what the generator detects. Its controls only show and drive a
// DivisionSession; it never writes into the main window.
class TFormDivision : public forms::TForm {
 public:
  // Opens on `input` (one byte a character) and the generator `selection` picks.
  TFormDivision(forms::TComponent* Owner, std::string input, const calc::GeneratorSelection& selection);
  // Waits for the analysis running, cancelled.
  ~TFormDivision() override;

  forms::TPanel* PanelMessage = nullptr;
  forms::TLabel* LabelMessage = nullptr;
  forms::TEdit* EditMessage = nullptr;
  forms::TPanel* PanelGenerator = nullptr;
  forms::TLabel* LabelGenerator = nullptr;
  forms::TComboBox* ComboGenerator = nullptr;
  forms::TPanel* PanelTyped = nullptr;
  forms::TLabel* LabelTyped = nullptr;
  forms::TEdit* EditGenerator = nullptr;
  forms::TButton* ButtonDivide = nullptr;
  forms::TCheckBox* CheckCompact = nullptr;
  forms::TCheckBox* CheckExercise = nullptr;
  forms::TCheckBox* CheckReveal = nullptr;
  forms::TCheckBox* CheckGroups = nullptr;
  forms::TButton* ButtonCopy = nullptr;
  forms::TButton* ButtonSave = nullptr;
  forms::TButton* ButtonIdentify = nullptr;
  forms::TPanel* PanelVariant = nullptr;
  forms::TLabel* LabelVariant = nullptr;
  forms::TComboBox* ComboVariant = nullptr;
  forms::TPanel* PanelInit = nullptr;
  forms::TLabel* LabelInit = nullptr;
  forms::TEdit* EditInit = nullptr;
  forms::TPanel* PanelXorout = nullptr;
  forms::TLabel* LabelXorout = nullptr;
  forms::TEdit* EditXorout = nullptr;
  forms::TCheckBox* CheckRefin = nullptr;
  forms::TCheckBox* CheckRefout = nullptr;
  forms::TLabel* LabelGeneratorMessage = nullptr;
  forms::TPanel* PanelSummary = nullptr;
  forms::TLabel* LabelSummary = nullptr;
  forms::TLineView* ViewSummary = nullptr;
  forms::TPanel* PanelDivision = nullptr;
  forms::TLabel* LabelDivision = nullptr;
  forms::TLineView* ViewDivision = nullptr;
  forms::TButton* ButtonFirst = nullptr;
  forms::TButton* ButtonPrevious = nullptr;
  forms::TButton* ButtonNext = nullptr;
  forms::TButton* ButtonLast = nullptr;
  forms::TPanel* PanelGoTo = nullptr;
  forms::TLabel* LabelGoTo = nullptr;
  forms::TEdit* EditStep = nullptr;
  forms::TButton* ButtonGoTo = nullptr;
  forms::TLabel* LabelStep = nullptr;
  forms::TLabel* LabelStepMessage = nullptr;
  forms::TLabel* LabelScore = nullptr;
  forms::TPanel* PanelAnswerBit = nullptr;
  forms::TLabel* LabelAnswerBit = nullptr;
  forms::TEdit* EditAnswerBit = nullptr;
  forms::TPanel* PanelAnswer = nullptr;
  forms::TLabel* LabelAnswer = nullptr;
  forms::TEdit* EditAnswer = nullptr;
  forms::TButton* ButtonAnswer = nullptr;
  forms::TButton* ButtonReveal = nullptr;
  forms::TLabel* LabelReceiver = nullptr;
  forms::TLabel* LabelVerdict = nullptr;
  forms::TPanel* PanelReceived = nullptr;
  forms::TLabel* LabelReceived = nullptr;
  forms::TLineView* ViewReceived = nullptr;
  forms::TPanel* PanelErrorAlone = nullptr;
  forms::TLabel* LabelErrorAlone = nullptr;
  forms::TLineView* ViewErrorAlone = nullptr;
  forms::TPanel* PanelFlip = nullptr;
  forms::TLabel* LabelFlip = nullptr;
  forms::TEdit* EditFlip = nullptr;
  forms::TButton* ButtonFlip = nullptr;
  forms::TPanel* PanelPattern = nullptr;
  forms::TLabel* LabelPattern = nullptr;
  forms::TEdit* EditPattern = nullptr;
  forms::TButton* ButtonPattern = nullptr;
  forms::TPanel* PanelBurstPosition = nullptr;
  forms::TLabel* LabelBurstPosition = nullptr;
  forms::TEdit* EditBurstPosition = nullptr;
  forms::TPanel* PanelBurstLength = nullptr;
  forms::TLabel* LabelBurstLength = nullptr;
  forms::TEdit* EditBurstLength = nullptr;
  forms::TButton* ButtonBurst = nullptr;
  forms::TButton* ButtonUndetectable = nullptr;
  forms::TButton* ButtonClearError = nullptr;
  forms::TButton* ButtonCopyReceiver = nullptr;
  forms::TLabel* LabelReceiverMessage = nullptr;
  forms::TPanel* PanelPage = nullptr;
  forms::TLabel* LabelPage = nullptr;
  forms::TComboBox* ComboPage = nullptr;
  forms::TPanel* PanelAlgorithm = nullptr;
  forms::TLabel* LabelAlgorithm = nullptr;
  forms::TComboBox* ComboAlgorithm = nullptr;
  forms::TPanel* PanelRegisterPicture = nullptr;
  forms::TLabel* LabelRegisterPicture = nullptr;
  forms::TPicture* PictureRegister = nullptr;
  forms::TPanel* PanelRegisterText = nullptr;
  forms::TLabel* LabelRegisterText = nullptr;
  forms::TLineView* ViewRegister = nullptr;
  forms::TButton* ButtonCopyRegister = nullptr;
  forms::TLabel* LabelAnalysisState = nullptr;
  forms::TButton* ButtonAnalyse = nullptr;
  forms::TButton* ButtonCancelAnalysis = nullptr;
  forms::TPanel* PanelAnalysis = nullptr;
  forms::TLabel* LabelAnalysis = nullptr;
  forms::TLineView* ViewAnalysis = nullptr;
  forms::TButton* ButtonInject = nullptr;
  forms::TButton* ButtonCopyAnalysis = nullptr;
  forms::TLabel* LabelAnalysisMessage = nullptr;

  // The right column's pages, shown one at a time.
  enum class Page { kReceiver, kRegister, kAnalysis };
  Page ShownPage() const { return page_; }

  const DivisionSession& Session() const { return session_; }
  const RegisterPage& Register() const { return register_; }
  const AnalysisPage& Analysis() const { return analysis_; }

 private:
  void Bind();
  // Runs a handler's work: whatever it throws (memory ran out on a huge
  // message) is said on the message line, and the window and the program go on.
  void Act(const std::function<void()>& action) noexcept;
  void Fail(const std::string& text) noexcept;
  // What a view's copy key puts on the clipboard: `text()`, or nothing when it fails.
  std::string Copied(const std::function<std::string()>& text) noexcept;
  void OnClick(forms::TButton* button, std::function<void()> action);
  // Return in `field` presses `button`.
  void OnReturn(forms::TEdit* field, forms::TButton* button);
  void ShowSummary();
  void ShowLines();
  void ShowStep();
  // The check boxes and the answer's fields as the session stands.
  void ShowSwitches();
  // The division view on the current step's rows, and sideways on its columns.
  void ShowCurrentStep();
  void ShowReceiver();
  void PickGenerator();
  void ShowPage(Page page);
  // The register at the current step, made again for a new division.
  void ShowRegister();
  // The analysis of the division's generator and message length: a new one
  // cancels what runs and starts at once while its page is shown.
  void AskAnalysis();
  void StartAnalysis();
  void CancelAnalysis();
  void ShowAnalysis();
  void ShowAnalysisState();
  void InjectError();
  // The free parameters' fields and check boxes as they are.
  DivisionSession::FreeParameters FreeFields() const;
  // The views' text at step `step` of the zoom's heights (clamped).
  void Zoom(int step);
  void Copy(const std::string& text);
  // « Enregistrer… »: the handout, written whole or not at all.
  void Save();
  // A status line's new text, read out to a screen reader once the window is up.
  void Say(forms::TLabel& label, const std::string& text);
  // The same in the colour of what it says (right, wrong, a refusal).
  void SayTone(forms::TLabel& label, const std::string& text, Tone tone);

  DivisionSession session_;
  RegisterPage register_;
  AnalysisPage analysis_;
  std::unique_ptr<forms::TBackgroundJob> job_;
  std::shared_ptr<const AnalysisPage::Wrapped> analysis_view_;  // what ViewAnalysis shows
  Page page_ = Page::kReceiver;
  // What the register page was made for: the message, generator and variant.
  struct RegisterKey {
    std::string input;
    calc::Divisor divisor{0b11, 1};
    std::optional<calc::CrcParameters> variant;
  };
  std::optional<RegisterKey> register_key_;
  bool built_ = false;
  int zoom_ = 1;  // the window's own height, 11 px
  std::size_t answer_round_ = 0;
  std::vector<std::string> variant_items_;  // what ComboVariant holds
};

const forms::TFormLayout& FormDivisionLayout();

#endif
