// Writes a VST3 bundle's Contents/Resources/moduleinfo.json from what its module's factory says,
// so that hosts can list the plug-in without loading its library: vst3info BUNDLE.vst3
#include <pluginterfaces/base/ipluginbase.h>

#include <juce_core/juce_core.h>

#include <dlfcn.h>

#include <cstdio>

using namespace Steinberg;

namespace
{
// Formats the 16-byte class id as 32 uppercase hex digits, two per byte, in byte order. The cast
// through unsigned char stops bytes above 0x7F from turning into negative ints before formatting.
juce::String hex(const TUID cid)
{
    juce::String s;
    for (int i = 0; i < 16; ++i)
        s << juce::String::toHexString((int)(unsigned char)cid[i]).paddedLeft('0', 2).toUpperCase();
    return s;
}

// Splits pipe-separated sub-category text into a JSON array of strings and drops empty tokens, so
// "Fx|Delay" gives two entries and an empty text gives an empty array.
juce::var sousCategories(const char* texte)
{
    juce::Array<juce::var> liste;
    for (const auto& s : juce::StringArray::fromTokens(texte, "|", ""))
        if (s.isNotEmpty()) liste.add(s);
    return liste;
}

// Describes one class as a JSON object. The extended class info is used when usine2 exists and
// answers for this index; otherwise the basic info fills only CID, Category, Name and Cardinality.
// If both calls fail, the object holds only the empty Snapshots list.
juce::var classe(IPluginFactory& usine, IPluginFactory2* usine2, int32 index)
{
    auto* o = new juce::DynamicObject();
    PClassInfo2 info2{};
    PClassInfo info{};
    if (usine2 != nullptr && usine2->getClassInfo2(index, &info2) == kResultOk)
    {
        o->setProperty("CID", hex(info2.cid));
        o->setProperty("Category", juce::String(info2.category));
        o->setProperty("Name", juce::String(info2.name));
        o->setProperty("Vendor", juce::String(info2.vendor));
        o->setProperty("Version", juce::String(info2.version));
        o->setProperty("SDKVersion", juce::String(info2.sdkVersion));
        o->setProperty("Sub Categories", sousCategories(info2.subCategories));
        o->setProperty("Class Flags", (int)info2.classFlags);
        o->setProperty("Cardinality", (int)info2.cardinality);
    }
    else if (usine.getClassInfo(index, &info) == kResultOk)
    {
        o->setProperty("CID", hex(info.cid));
        o->setProperty("Category", juce::String(info.category));
        o->setProperty("Name", juce::String(info.name));
        o->setProperty("Cardinality", (int)info.cardinality);
    }
    o->setProperty("Snapshots", juce::Array<juce::var>());
    return o;
}

// Written to a hidden sibling, its last flush checked, then renamed into place.
bool ecritEntier(const juce::File& cible, const juce::String& texte)
{
    // The draft sits beside the target so the final move stays in the same directory, and the
    // leading dot hides it in listings.
    const auto brouillon = cible.getSiblingFile("." + cible.getFileName() + ".tmp");
    {
        // The stream lives in its own scope so that it is closed before the move.
        juce::FileOutputStream sortie(brouillon);
        // A FileOutputStream opens at the end of an existing file, so the seek and truncate empty
        // any draft left by an earlier run before the new text goes in.
        if (!sortie.openedOk() || !sortie.setPosition(0) || !sortie.truncate().wasOk() ||
            !sortie.writeText(texte, false, false, nullptr))
            return false;
        sortie.flush();
        if (sortie.getStatus().failed()) return false;
    }
    if (brouillon.moveFileTo(cible)) return true;
    // When the move fails, the draft is deleted so no hidden file is left behind.
    brouillon.deleteFile();
    return false;
}

// Builds the moduleinfo tree: vendor data and flags, one object per class, and a top-level Name
// and Version copied from the first class. Both are empty strings when the factory lists no
// classes.
juce::var description(IPluginFactory& usine)
{
    IPluginFactory2* usine2 = nullptr;
    const TUID iid2 = INLINE_UID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    // On failure usine2 is forced back to null, so later code only has to test the pointer to
    // choose between extended and basic class info.
    if (usine.queryInterface(iid2, (void**)&usine2) != kResultOk) usine2 = nullptr;

    PFactoryInfo info{};
    // The result of getFactoryInfo is not checked. If it fails, the zero-initialised info yields
    // empty strings and every flag false.
    usine.getFactoryInfo(&info);
    auto* drapeaux = new juce::DynamicObject();
    drapeaux->setProperty("Unicode", (info.flags & PFactoryInfo::kUnicode) != 0);
    drapeaux->setProperty("Classes Discardable", (info.flags & PFactoryInfo::kClassesDiscardable) != 0);
    drapeaux->setProperty("Component Non Discardable",
                          (info.flags & PFactoryInfo::kComponentNonDiscardable) != 0);
    auto* fabrique = new juce::DynamicObject();
    fabrique->setProperty("Vendor", juce::String(info.vendor));
    fabrique->setProperty("URL", juce::String(info.url));
    fabrique->setProperty("E-Mail", juce::String(info.email));
    fabrique->setProperty("Flags", drapeaux);

    juce::Array<juce::var> classes;
    for (int32 i = 0; i < usine.countClasses(); ++i)
        classes.add(classe(usine, usine2, i));
    // Releases the reference obtained from queryInterface once every class has been described.
    if (usine2 != nullptr) usine2->release();

    auto* racine = new juce::DynamicObject();
    const auto premiere = classes.isEmpty() ? juce::var() : classes.getFirst();
    racine->setProperty("Name", premiere.getProperty("Name", ""));
    racine->setProperty("Version", premiere.getProperty("Version", ""));
    racine->setProperty("Factory Info", fabrique);
    racine->setProperty("Compatibility", juce::Array<juce::var>());
    racine->setProperty("Classes", classes);
    return racine;
}
} // namespace

// Takes exactly one argument, the bundle path, resolved against the working directory. It exits
// with 2 on wrong usage, 1 when the library cannot be loaded or described, and 0 once the file is
// written.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ulvex_vst3info BUNDLE.vst3\n");
        return 2;
    }
    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    // The library is looked up only at the x86_64 Linux location, named after the bundle: Foo.vst3
    // loads Contents/x86_64-linux/Foo.so.
    const auto bibliotheque = bundle.getChildFile("Contents/x86_64-linux")
                                  .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
    void* module = dlopen(bibliotheque.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "ulvex_vst3info: cannot load %s: %s\n",
                     bibliotheque.getFullPathName().toRawUTF8(), dlerror());
        return 1;
    }
    using Entree = bool (*)(void*);
    using Sortie = bool (*)();
    using Fabrique = IPluginFactory* (*)();
    auto entree = reinterpret_cast<Entree>(dlsym(module, "ModuleEntry"));
    auto sortie = reinterpret_cast<Sortie>(dlsym(module, "ModuleExit"));
    auto fabrique = reinterpret_cast<Fabrique>(dlsym(module, "GetPluginFactory"));
    int code = 1;
    // ModuleEntry is optional, but when exported it must succeed before the factory is used.
    // ModuleExit is then called whether or not the description succeeded.
    if (fabrique != nullptr && (entree == nullptr || entree(module)))
    {
        if (auto* usine = fabrique())
        {
            const auto json = juce::JSON::toString(description(*usine));
            // The factory is released before writing, since the JSON text already holds everything
            // needed.
            usine->release();
            const auto cible = bundle.getChildFile("Contents/Resources/moduleinfo.json");
            // createDirectory also reports success when the Resources directory already exists.
            if (cible.getParentDirectory().createDirectory() && ecritEntier(cible, json)) code = 0;
        }
        if (sortie != nullptr) sortie();
    }
    // The library is closed on every path after a successful load, including when no factory
    // symbol was found.
    dlclose(module);
    if (code != 0) std::fprintf(stderr, "ulvex_vst3info: could not describe %s\n", argv[1]);
    return code;
}
