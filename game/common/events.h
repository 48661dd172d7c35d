/*
 * Names the engine's event template by the arguments its handlers receive. These are aliases, not
 * distinct types, so the two names without parameters are interchangeable. Levels and objects
 * travel as pointers, for which the forward declarations suffice; handlers that use them include
 * the full headers.
 */
#pragma once
/// The game's multicast event types. Plain one-shot callbacks elsewhere are std::function<void()>.
#include <string>

#include "engine/core/event.h"
#include "game/common/config_key.h"

namespace engine {
class GameObject;
}
class Velmora_Level;

using Velmora_SendLevel = engine::Event<Velmora_Level*>;
using Velmora_SendObject = engine::Event<engine::GameObject*>;
using Velmora_SendFloat = engine::Event<float>;
using Velmora_SendInt = engine::Event<int>;
using Velmora_SendString = engine::Event<const std::string&>;
using Velmora_SendStringKey = engine::Event<Velmora_ConfigKey, const std::string&>;
using Velmora_SendBoolKey = engine::Event<Velmora_ConfigKey, bool>;
using Velmora_SendCouple = engine::Event<const std::string&, const std::string&>;
using Velmora_NoParam = engine::Event<>;
using Velmora_NoParameterDelegate = engine::Event<>;
