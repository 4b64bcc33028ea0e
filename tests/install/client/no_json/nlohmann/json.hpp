// Stands in front of the real nlohmann::json headers on the client's include path: the client
// includes only battlefx's own headers, and none of them may reach for the JSON library.
#error "nlohmann::json reached a client that does not use battlefx/json.hpp"
