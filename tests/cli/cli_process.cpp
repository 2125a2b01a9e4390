#include "cli_process.h"

#include <QFile>
#include <QProcess>

namespace kv::cli::test {

CliRun RunProgram(const QString& program, const QStringList& arguments, int boundMs) {
  QProcess process;
  process.start(program, arguments);
  CliRun run;
  if (!process.waitForStarted(10000)) {
    run.err = program.toStdString() + " did not start: " + process.errorString().toStdString();
    return run;
  }
  run.finished = process.waitForFinished(boundMs);
  if (!run.finished) {
    process.kill();
    process.waitForFinished(5000);
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

CliRun RunCli(const QStringList& arguments, int boundMs) {
  return RunProgram(QStringLiteral(KV_CLI_PROGRAM), arguments, boundMs);
}

std::string Describe(const CliRun& run) {
  return (run.finished ? "exit " + std::to_string(run.exitCode) : std::string("not finished")) +
         "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

void EditFile(const QString& path, const QByteArray& what, const QByteArray& with) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QByteArray text = file.readAll();
  file.close();
  ASSERT_EQ(text.count(what), 1) << what.toStdString();
  text.replace(what, with);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(text), text.size());
}

std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::Pty ? "PseudoTerminal" : "Tcp";
}

void CliOnLink::startSim(const QStringList& options) {
  sim.stop();
  ASSERT_TRUE(sim.start(options)) << sim.error();
  ASSERT_TRUE(folder_.isValid());
}

QStringList CliOnLink::link() const {
  if (GetParam() == Link::Pty) return {"--serial", QString::fromStdString(sim.device())};
  return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())};
}

QString CliOnLink::path(const QString& name) const { return folder_.filePath(name); }

QString CliOnLink::readInto(const QString& name) {
  const QString file = path(name);
  const CliRun run = RunCli(QStringList{"read", "-o", file} + link());
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  return file;
}

}  // namespace kv::cli::test
