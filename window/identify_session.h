/* identify_session.h -- the « Quel CRC ? » window's state and behaviour, with no toolkit */
#ifndef VORELK_WINDOW_IDENTIFY_SESSION_H
#define VORELK_WINDOW_IDENTIFY_SESSION_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The user types a message and the CRC they got elsewhere; « Chercher » runs
// every catalogued variant over the message and lists those that give it, in
// either byte order, or says none does and which came nearest. Every text is
// Windows-1252, as the form's controls take them.
//
// The message is read as the main window reads it: binary digits are bits,
// any other text is its 8-bit characters.
//
// Failures: Search either completes or, when it throws (memory ran out on a
// huge message), leaves the session exactly as it was and fires no notice;
// the form catches and says it.
class IdentifySession {
 public:
  // Opens on the text of the window that opened it, with nothing searched yet.
  explicit IdentifySession(std::string input);

  // After each Search that completes, found or refused (each press is news,
  // the same answer again too); it may read the session but must not change it.
  std::function<void()> OnChange;

  // The message and the CRC as the last « Chercher » took them (the message
  // the window opened on until then).
  const std::string& Input() const { return input_; }
  const std::string& TypedCrc() const { return typed_crc_; }

  // « Chercher »: `input` and `typed_crc` as the fields hold them. A CRC text
  // that is no CRC (empty, not hexadecimal, more than 8 digits) is refused:
  // Notice() says why and the answer stays as it was, with the message and CRC
  // it was found for.
  void Search(std::string input, std::string typed_crc);

  // The answer, a line at a time: how the message was read, then one line for
  // each variant and byte order that gives the CRC, or the line that says none
  // does and names the nearest with its count of differing bits. Empty until a
  // search is done.
  const std::vector<std::string>& AnswerLines() const { return answer_; }

  // Empty, or what the last « Chercher » led to in a sentence a screen reader
  // reads out: how many variants give the CRC, or why the CRC text is refused.
  const std::string& Notice() const { return notice_; }
  bool Refused() const { return refused_; }

 private:
  std::string input_;
  std::string typed_crc_;
  std::vector<std::string> answer_;
  std::string notice_;
  bool refused_ = false;
};

#endif
