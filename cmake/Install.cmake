# `cmake --install` lays out a runnable installation: the programs in bin/, the
# libraries with components.reg and the data files in lib/ (the components' own
# folder), and what a service pack carries for its installer at the top. Such an
# installation is also a service pack: its bin/setup upgrades another one.
function(halcyra_install_installation)
  install(TARGETS halcyralink TWMsgBox setup RUNTIME DESTINATION bin)
  set(libraries
    HalcyraPlatform HalcyraDatabase TWSettFile QvlClteEng HalcyraBroker QvlEnvelope
    HalcyraFtp HalcyraCatalog QVLFormX12Utils TWMsgBoxClient QvlClteErrViewer
    QvlClteErrViewerWindows QVClaimSyncProf QVControls HalcyraDemoData
    HalcyraProcessControl HalcyraDatabaseUpgrade HalcyraSetup)
  install(TARGETS ${libraries} LIBRARY DESTINATION lib)
  install(FILES ${PROJECT_SOURCE_DIR}/data/Servers.qvl DESTINATION lib)
  # The manual page and bash completion, written from --help at build time.
  install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/halcyralink.1 DESTINATION share/man/man1)
  install(FILES ${CMAKE_BINARY_DIR}/share/bash-completion/completions/halcyralink
          DESTINATION share/bash-completion/completions)
  # The systemd units of the scheduled runs; they name the installed program.
  foreach(unit halcyralink@.service halcyralink@.timer)
    install(CODE "
      file(READ \"${PROJECT_SOURCE_DIR}/data/systemd/${unit}\" text)
      string(REPLACE \"@HALCYRA_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
      file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${unit}\" \"\${text}\")
      message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${unit}\")")
  endforeach()
  # The forms the installer imports into the claims database.
  install(FILES ${PROJECT_SOURCE_DIR}/data/MedoraDMERCForms.xml DESTINATION .)

  # components.reg names the installed libraries by their installed paths, which are
  # known only when the installation runs (--prefix, DESTDIR).
  # Only the installed libraries: the tests register components of their own.
  get_property(all_lines GLOBAL PROPERTY HALCYRA_COMPONENT_LINES)
  set(lines)
  foreach(line IN LISTS all_lines)
    string(REGEX MATCH "TARGET_FILE:([A-Za-z0-9_]+)>" found "${line}")
    if(CMAKE_MATCH_1 IN_LIST libraries)
      list(APPEND lines "${line}")
    endif()
  endforeach()
  list(TRANSFORM lines REPLACE "\\$<TARGET_FILE:" "@HALCYRA_LIBRARY_FOLDER@/$<TARGET_FILE_NAME:")
  list(JOIN lines "\n" content)
  set(template ${CMAKE_BINARY_DIR}/install/components.reg.in)
  file(GENERATE OUTPUT ${template} CONTENT "${content}\n")
  install(CODE "
    file(READ \"${template}\" registry)
    string(REPLACE \"@HALCYRA_LIBRARY_FOLDER@\" \"\${CMAKE_INSTALL_PREFIX}/lib\" registry \"\${registry}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/components.reg\" \"\${registry}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/components.reg\")")
endfunction()
