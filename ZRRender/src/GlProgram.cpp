/*
 * Compiles a vertex and a fragment shader from source and links them into a program, returning a
 * CompiledProgram that holds either the program name or the failed step with the driver's log.
 * Every failure path deletes the GL objects made so far and logs under "render" before returning.
 */
#include "zoriva/render/GlProgram.hpp"

#include <algorithm>

#include "GlFunctions.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The info log length counts the terminating null, and the buffer keeps at least one byte so
    // data() has room when the driver reports zero.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// The shader, or 0 with the compiler's text in `log`.
GLuint compile(GLenum stage, const std::string& source, std::string& log) {
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    log = infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

// Logs which step failed and returns a result that carries only that step and the log.
CompiledProgram failed(std::string_view name, CompiledProgram::Step step, std::string log) {
    ZRLog::logger("render")->error("The {} program does not {}: {}", name,
                                   step == CompiledProgram::Step::compile ? "compile" : "link", log);
    return {.failedStep = step, .log = std::move(log)};
}

}  // namespace

CompiledProgram compileProgram(std::string_view name, const std::string& vertex, const std::string& fragment,
                               bool retrievable) {
    std::string log;
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertex, log);
    if (vertexShader == 0) return failed(name, CompiledProgram::Step::compile, std::move(log));
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragment, log);
    if (fragmentShader == 0) {
        glDeleteShader(vertexShader);
        return failed(name, CompiledProgram::Step::compile, std::move(log));
    }
    const GLuint program = glCreateProgram();
    // The retrievable hint only takes effect at the next link, so it is set before glLinkProgram;
    // GlPrograms asks for it when it will store the binary.
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Attached shaders are only flagged for deletion and go away with the program, so the linked
    // program still works after these calls.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return {.program = program};
    log = infoLog(program, true);
    glDeleteProgram(program);
    return failed(name, CompiledProgram::Step::link, std::move(log));
}

}  // namespace zoriva
