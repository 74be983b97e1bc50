// Program entry: the command line is the arguments joined by blanks, split
// again the game's own way.
#include <string>

#include "frontend/lobby_net.h"
#include "media/application.h"
#include "platform/events.h"
#include "platform/trace.h"

int main(int argc, char** argv) {
  TraceMark("main");  // after the loader and the static initialisers
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  InstallQuitSignalHandlers();
  // The network lobby looks for sessions on the local network (everything
  // else that links the game stays on this machine).
  SetLobbyNetwork(LocalNetworkLobby());
  Application* app = new Application();
  if (!app) return 0;
  app->argv = SplitCommandLine(&app->argc, commandLine.c_str());
  app->hInstance = nullptr;
  return app->Main();
}
