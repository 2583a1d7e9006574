/*
 * Tests the text rewriting of LV2 Turtle files. corrigeDsp, corrigeUi and corrigeManifeste each
 * take a whole file as a string and return the rewritten string, and each test feeds a small
 * hand-written excerpt and searches or compares the result. The DSP pass rescales normalised
 * scale-point values into each parameter's minimum-to-maximum range, drops port properties from
 * parameters but not from the plugin, adds doap:Project to the plugin's type, removes empty <>
 * objects and renames audio outputs after the faceplate. The UI pass removes entries from its
 * lists. The manifest pass labels an unnamed preset and declares the Program property, and a
 * second run over its own output adds nothing.
 */
#include "tools/lv2ttl/CorrigeTtl.h"

#include <gtest/gtest.h>

using namespace ulvex::lv2ttl;

TEST(Lv2Ttl, ParametersKeepPlainScalePointsAndNoPortProperties)
{
    // t1_machine runs from 0 to 31. Its maximum line has a tab before the ";", so the range has to
    // be read past that spacing. seq_bpm's only scale point has no label and is rescaled all the
    // same.
    const std::string dsp = "plug:t1_machine\n"
                            "\ta lv2:Parameter ;\n"
                            "\tlv2:minimum 0 ;\n"
                            "\tlv2:maximum 31\t ;\n"
                            "\tlv2:portProperty lv2:enumeration ;\n"
                            "\tlv2:scalePoint [\n"
                            "\t\trdfs:label \"SW-PWM\" ;\n"
                            "\t\trdf:value 0.0322581 ;\n"
                            "\t], [\n"
                            "\t\trdfs:label \"LAST\" ;\n"
                            "\t\trdf:value 1 ;\n"
                            "\t] .\n"
                            "\n"
                            "plug:seq_bpm\n"
                            "\ta lv2:Parameter ;\n"
                            "\tlv2:minimum 20 ;\n"
                            "\tlv2:maximum 300 ;\n"
                            "\tlv2:scalePoint [\n"
                            "\t\trdf:value 0.5 ;\n"
                            "\t] .\n"
                            "\n"
                            "<https://x/ulvex>\n"
                            "\ta lv2:InstrumentPlugin ;\n"
                            "\tdoap:maintainer [\n"
                            "\t\tfoaf:name \"Pelmar\" ;\n"
                            "\t\tfoaf:homepage <> ;\n"
                            "\t\tfoaf:mbox <> ;\n"
                            "\t] ;\n"
                            "\tlv2:portProperty lv2:isSideChain ;\n";
    const auto out = corrigeDsp(dsp);
    // 0.0322581 × (31 − 0) rounds to 1, and the LAST point's 1 becomes 31, so both points land on
    // whole values of the range, in their original order.
    EXPECT_NE(out.find("\t\trdf:value 1 ;\n\t], [\n\t\trdfs:label \"LAST\" ;\n\t\trdf:value 31 ;"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rdf:value 160 ;"), std::string::npos) << "20 + 0.5 x 280";
    // Only the enumeration property under the parameter is checked as gone; the side-chain one
    // under the plugin is kept, as the next check shows.
    EXPECT_EQ(out.find("lv2:portProperty lv2:enumeration"), std::string::npos);
    EXPECT_NE(out.find("lv2:portProperty lv2:isSideChain"), std::string::npos) << "only parameters lose them";
    // The plugin subject keeps its InstrumentPlugin class and gains doap:Project beside it,
    // separated by a comma on the same "a" line.
    EXPECT_NE(out.find("a lv2:InstrumentPlugin , doap:Project ;"), std::string::npos);
    // The empty homepage and mailbox links are removed entirely, while the maintainer's name line
    // stays as it was.
    EXPECT_EQ(out.find("<>"), std::string::npos);
    EXPECT_NE(out.find("foaf:name \"Pelmar\""), std::string::npos);
}

TEST(Lv2Ttl, OutputsAreNamedAsOnTheFaceplate)
{
    struct Cas
    {
        int port;
        const char* nom;
    } cas[] = {{1, "Main Left"},
               {2, "Main Right"},
               {3, "Track 1 Left"},
               {4, "Track 1 Right"},
               {14, "Track 6 Right"}};
    // Ports 1 and 2 are the main pair and each later pair of ports is one track, so port 3 is
    // track 1 left and port 14 is (14 − 1) / 2 = track 6, right.
    for (const auto& c : cas)
    {
        const auto dsp = "\t\tlv2:name \"Audio Out " + std::to_string(c.port) + "\" ;\n";
        EXPECT_EQ(corrigeDsp(dsp), std::string("\t\tlv2:name \"") + c.nom + "\" ;\n") << c.port;
    }
    // Port 15 would be a seventh track that does not exist, so its generic name is left unchanged.
    EXPECT_EQ(corrigeDsp("\tlv2:name \"Output\" ;\n"), "\tlv2:name \"Main\" ;\n") << "the main group";
    EXPECT_EQ(corrigeDsp("\tlv2:name \"Audio Out 15\" ;\n"), "\tlv2:name \"Audio Out 15\" ;\n")
        << "no such output";
}

TEST(Lv2Ttl, UiListsAndThePreset)
{
    // In extensionData the last item, ui:noUserResize, is dropped, and the item before it takes
    // over the closing ";". In optionalFeature the middle opts:interface is dropped and the list's
    // ends are kept.
    const std::string ui = "<u>\n"
                           "\tlv2:extensionData\n"
                           "\t\tui:idleInterface ,\n"
                           "\t\topts:interface ,\n"
                           "\t\tui:noUserResize ;\n"
                           "\n"
                           "\tlv2:optionalFeature\n"
                           "\t\tui:resize ,\n"
                           "\t\topts:interface ,\n"
                           "\t\topts:options ;\n";
    EXPECT_EQ(corrigeUi(ui), "<u>\n"
                             "\tlv2:extensionData\n"
                             "\t\tui:idleInterface ,\n"
                             "\t\topts:interface ;\n"
                             "\n"
                             "\tlv2:optionalFeature\n"
                             "\t\tui:resize ,\n"
                             "\t\topts:options ;\n");

    // The preset's empty label is replaced by Default. The Program key used inside the state gets
    // its own subject, typed rdf:Property and labelled Program.
    const std::string manifeste = "<p:preset1>\n"
                                  "\ta pset:Preset ;\n"
                                  "\trdfs:label \"\" ;\n"
                                  "\tstate:state [ <p:Program> \"0\"^^xsd:int ; ] .\n";
    const auto out = corrigeManifeste(manifeste);
    EXPECT_NE(out.find("rdfs:label \"Default\" ;"), std::string::npos);
    EXPECT_NE(out.find("<p:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;"), std::string::npos)
        << out;
    // Comparing whole strings shows the pass neither relabels the preset nor declares Program a
    // second time.
    EXPECT_EQ(corrigeManifeste(out), out) << "a second pass changes nothing";
}
