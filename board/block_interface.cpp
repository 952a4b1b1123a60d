// The pieces of the obstacle rules that blocks, weed and branches share.
#include "board/block_interface.hpp"

#include "platform/scene_object.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

int BlockInterface::CurrentEvent() {
  const SessionAssistant* session = SessionAssistant::main();
  return session ? session->eventCount : 0;
}

void BlockInterface::ShowEffect(const std::string& key) const {
  if (ContentAssistant* content = ContentAssistant::main(); content && !key.empty())
    content->GetItem(key, sceneObject()->position());
}
