// Finds the application the actions drive and keeps what their settings blocks need of it: its
// recognition languages, grouped, and its preferences (the last fallback of every parameter).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ActionKit/ActionKit.h"
#include "Cocoa/NSDictionary.h"
#include "Scripting/NSAppleEventDescriptor.h"
#include "VQSharedLib/RecognitionLanguage.h"
#include "VQUIKit/VQSingleton.h"

class ACTIONKIT_API AVQAeteResourceController : public CVQSingleton {
    NS_DECLARE_CLASS(AVQAeteResourceController)

    AVQAeteResourceController() = default;
    static AVQAeteResourceController* instance() { return CVQSingleton::instance<AVQAeteResourceController>(); }
    void init() override;

    // Where the application is: "BaseApplicationPath", else the folder of the framework when it
    // holds the application (the install layout), else the workspace's path of the bundle
    // identifier; empty when none.
    struct Location {
        std::function<const char*(const char*)> environment;
        std::string frameworkPath;  // the framework's folder
        std::function<std::string()> pathForIdentifier;
    };
    static std::string locateApplication(const Location& location);
    // The install layout of this build: the program folder holds "Pelmark".
    static Location defaultLocation();

    bool registerApplication(const std::string& path);
    bool updateAeteResource();
    void updateLanguagesList();
    void updateBaseApplicationDefaults();
    // One language record (fields "localizedName", "identifier", "hasDictionary", "groupName").
    static void updateLangGroup(std::vector<NSRef<CRecognitionLanguageGroup>>& groups, const NSAppleEventDescriptor* record);
    static CRecognitionLanguageGroup* groupWithName(const std::string& name,
                                                      std::vector<NSRef<CRecognitionLanguageGroup>>& groups);

    bool hasValueForKey(const NSString* key) const;
    NSRef<NSObject> valueForKey(const NSString* key) const override;

    bool isReady() const { return ready; }
    const std::string& pelmarkApplicationPath() const { return applicationPath; }
    void setPelmarkApplicationPath(const std::string& path) { applicationPath = path; }
    const std::vector<NSRef<CRecognitionLanguageGroup>>& languagesList() const { return groups; }
    const NSDictionary* baseDefaults() const { return preferences.get(); }
    NSRef<NSString> recognitionLanguages() const { return languages; }
    void setRecognitionLanguages(const NSString* value) { languages = NSRef<NSString>::retain(const_cast<NSString*>(value)); }

private:
    bool ready = false;
    std::string applicationPath;
    std::vector<NSRef<CRecognitionLanguageGroup>> groups;
    NSRef<NSDictionary> preferences = NSDictionary::dictionary();
    NSRef<NSString> languages;
};
