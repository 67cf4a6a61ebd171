/*
 * Exercises the registry that maps a class identifier to a factory. CreateObject raises
 * kCannotCreateObject and names the unknown identifier. A host registration hides a library
 * registration only while its ScopedHostClass lives. CreateObjectAs raises kTypeMismatch when the
 * built object lacks the requested interface. A class from a library the test does not link is
 * found through the registration file.
 */
#include <gtest/gtest.h>

#include "SampleComponent.h"
#include "platform/ComponentRegistry.h"

using namespace halcyra::platform;

namespace {

class Named : public AutomationObject {
 public:
  explicit Named(std::string text) : name(std::move(text)) {}
  std::string name;
};

// Builds a fresh Named on each call, so the name of the result tells which registration created
// it.
std::shared_ptr<AutomationObject> MakeNamed(const char* name) {
  return std::make_shared<Named>(name);
}

}  // namespace

TEST(ComponentRegistry, UnknownIdentifierRaises429NamingIt) {
  try {
    CreateObject("Nobody.CNothing");
    FAIL() << "expected an error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kCannotCreateObject);
    EXPECT_NE(error.description().find("Nobody.CNothing"), std::string::npos);
  }
}

TEST(ComponentRegistry, HostRegistrationWinsOverLibraryClassAndCanBeRemoved) {
  RegisterLibraryClass("Test.CThing", [] { return MakeNamed("library"); });
  EXPECT_EQ(CreateObjectAs<Named>("Test.CThing")->name, "library");
  {
    // The host class is registered only for the lifetime of this scope, so the library factory
    // answers again after the brace.
    ScopedHostClass host("Test.CThing", [] { return MakeNamed("host"); });
    EXPECT_EQ(CreateObjectAs<Named>("Test.CThing")->name, "host");
  }
  EXPECT_EQ(CreateObjectAs<Named>("Test.CThing")->name, "library");
}

TEST(ComponentRegistry, WrongInterfaceIsATypeMismatch) {
  RegisterLibraryClass("Test.CPlain", [] { return MakeNamed("plain"); });
  try {
    CreateObjectAs<ISampleComponent>("Test.CPlain");
    FAIL() << "expected an error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kTypeMismatch);
  }
}

TEST(ComponentRegistry, LoadsAnUnlinkedLibraryThroughTheRegistrationFile) {
  auto sample = CreateObjectAs<ISampleComponent>(ISampleComponent::kProgId);
  EXPECT_EQ(sample->Greeting(), "loaded on demand");
  // A second creation finds the class among the loaded libraries.
  EXPECT_NE(CreateObjectAs<ISampleComponent>(ISampleComponent::kProgId), sample);
}
