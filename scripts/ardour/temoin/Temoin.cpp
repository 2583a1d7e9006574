// The stand-in: a sine at the last note played, on the first output pair, nothing else.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Accepts MIDI and renders a sine at the most recent note on the first two channels, with seven
// stereo output buses and no state, editor or programs.
class Temoin final : public juce::AudioProcessor
{
public:
    Temoin() : juce::AudioProcessor(septSortiesStereo())
    {
        // As many parameters as ULVEX has, so the framework's wrapper carries the same load.
        for (int i = 0; i < 449; ++i)
            addParameter(new juce::AudioParameterFloat({"p" + juce::String(i), 1}, "P" + juce::String(i),
                                                       0.0f, 1.0f, 0.5f));
    }

    // Only the rate is kept, since the phase step depends on it.
    void prepareToPlay(double rate, int) override { taux = rate; }
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Every output is cleared first, so the other buses and the silent case stay at zero.
        buffer.clear();
        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            // Under JUCE's defaults, a note-on with velocity 0 is not a note-on here but a
            // note-off.
            if (msg.isNoteOn())
            {
                // A new note takes over at once; releasing an earlier key leaves it sounding.
                note = msg.getNoteNumber();
                frequence = juce::MidiMessage::getMidiNoteInHertz(note);
            }
            else if (msg.isNoteOff() && msg.getNoteNumber() == note)
                frequence = 0.0;
        }
        if (frequence <= 0.0) return;
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            // The phase carries over between blocks and notes. Example: note 69 is 440 Hz, which
            // advances 440/48000 of a cycle per sample at 48 kHz.
            phase += frequence / taux;
            const float v = 0.2f * (float)std::sin(juce::MathConstants<double>::twoPi * phase);
            buffer.setSample(0, n, v);
            buffer.setSample(1, n, v);
        }
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    const juce::String getName() const override { return "ULVEX stand-in"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    static BusesProperties septSortiesStereo()
    {
        BusesProperties b;
        // Seven enabled stereo buses, named Out 1 to Out 7.
        for (int i = 0; i < 7; ++i)
            b = b.withOutput("Out " + juce::String(i + 1), juce::AudioChannelSet::stereo(), true);
        return b;
    }

    double taux = 48000.0, frequence = 0.0, phase = 0.0;
    int note = -1;
};
} // namespace

// The framework's plug-in wrapper calls this to create each instance and takes ownership of it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Temoin();
}
