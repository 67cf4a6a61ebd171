# Makes the tests' runtime folder (-D FOLDER=...) and keeps it private to the user,
# as an XDG_RUNTIME_DIR must be.
file(MAKE_DIRECTORY "${FOLDER}")
file(CHMOD "${FOLDER}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
