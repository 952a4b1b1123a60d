// The rating prompt over the level map now and then, and the store page for rating or updating.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class ServiceAssistant : public Behaviour {
 public:
  static ServiceAssistant* main();

  std::string ios_AppID;  // authored for the stores that want it; the address does not use it
  bool rate_it_showed = false;

  // Listens to the page switches: a switch to the level map may bring the prompt.
  void LevelMapPopup(const std::string& page);
  Routine LevelMapPopupRoutine(std::string page);

  void RateIt();
  void Later();
  void NoThanks();
  void DownloadUpdate();

  std::string GetAppLink() const;
  std::string GetAppLink(const std::string& platform) const;

 protected:
  void Awake() override;
  void Start() override;
};
