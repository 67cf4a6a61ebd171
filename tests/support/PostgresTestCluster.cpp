// Starts and stops the PostgreSQL cluster one test run shares (a CTest fixture):
//   postgres-test-cluster start STATE   starts it, with the template database, and
//                                       writes "port folder" into STATE
//   postgres-test-cluster stop STATE    stops and removes it
// The tests find it through HALCYRA_TEST_POSTGRES=STATE.
#include <fstream>
#include <iostream>
#include <string>

#include "PostgresCluster.h"
#include "PostgresTemplate.h"

int main(int argc, char** argv) {
  const std::string command = argc == 3 ? argv[1] : "";
  if (command != "start" && command != "stop") {
    std::cerr << "usage: postgres-test-cluster start|stop STATE\n";
    return 2;
  }
  try {
    if (command == "stop") {
      int port = 0;
      std::string folder;
      std::ifstream(argv[2]) >> port >> folder;
      if (!folder.empty()) PostgresCluster::StopDetached(folder);
      std::remove(argv[2]);
      return 0;
    }
    PostgresCluster cluster;
    PrepareTemplate(cluster);
    std::ofstream(argv[2]) << cluster.Port() << " " << cluster.Folder() << "\n";
    cluster.Detach();
    return 0;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
