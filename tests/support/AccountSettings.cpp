/*
 * Fills a connector settings object with the simulator's host, SSL, the practice account's user
 * and password, and LAN when asked.
 */
#include "AccountSettings.h"

#include "PracticeAccount.h"
#include "connector/CSettings.h"

void WriteAccountSettings(const SimulatorProcess& sim, AccountOptions options) {
  halcyra::connector::CSettings settings;
  settings.SetServerName(sim.Host());
  settings.SetSSL(true);
  settings.SetUserName(kUser);
  settings.SetPassword(kPassword);
  if (options.lan) settings.SetLAN(true);
}
